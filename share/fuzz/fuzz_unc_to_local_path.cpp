// A fuzz-written configuration and a fuzz UNC path through the resolution
// and its exception catching. The input is the configuration, one zero
// byte, then the UNC path; without a zero byte the configuration is empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "share/fuzz/fuzz_support.h"
#include "share/share_searcher.h"

namespace {

constexpr int kPreset = 12345;

// Whether a further component of a well-formed UNC path holds a ".." segment.
bool ClimbsOut(const std::string &unc)
{
    if (unc.rfind("\\\\", 0) != 0)
        return false;
    const std::vector<std::string> components = Split(unc.substr(2), "\\");
    for (std::size_t index = 2; index < components.size(); ++index) {
        for (const std::string &segment : Split(components[index], "/")) {
            if (segment == "..")
                return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const auto *zero = static_cast<const char *>(std::memchr(bytes, '\0', size));
    const std::size_t configSize = zero == nullptr ? 0 : static_cast<std::size_t>(zero - bytes);
    const std::string unc = zero == nullptr ? std::string(bytes, size) : std::string(zero + 1, bytes + size);
    ScratchConfig().write(data, configSize);

    int status = kPreset;
    const char *result = ShareToPathUsing(unc.c_str(), &status, ScratchConfig().path().c_str());
    // The text as the C caller sees it ends at the first zero byte.
    const std::string seen(unc.c_str());
    switch (status) {
    case kPreset:
    case 2:
    case 3:
        if (result != nullptr)
            std::abort();
        break;
    case 0:
        if (ClimbsOut(seen))
            std::abort();
        std::free(const_cast<char *>(result));
        break;
    default:
        // The file was written just before, and nothing below throws for
        // inputs of this size: statuses 1 and -1 are faults here.
        std::abort();
    }
    return 0;
}
