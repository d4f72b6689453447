// Arbitrary bytes as a configuration file: parsing must not crash or leak,
// and the list it gives must answer look-ups consistently.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "share/fuzz/fuzz_support.h"
#include "share/smb_parser.h"

// Feeds each input through parsing, look-up, printing and a second parse, and aborts when a result
// breaks a rule of the parser. The scratch file is written first, as the parser reads its input
// from a path. Shares may repeat a name, so a look-up is compared with the first entry of that
// name rather than with the share at hand.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ScratchConfig().write(data, size);
    smb::SmbConfParser parser(ScratchConfig().path());
    if (!parser.parse())
        std::abort();

    const auto &shares = parser.getSharedFolders();
    for (const smb::SharedFolder &share : shares) {
        if (share.name.empty() || parser.trim(share.name) != share.name)
            std::abort();
        const std::optional<smb::SharedFolder> found = parser.getShare(share.name);
        const auto first = std::find_if(shares.begin(), shares.end(),
                                        [&](const smb::SharedFolder &other) { return other.name == share.name; });
        if (!found || found->name != first->name || found->path != first->path || found->comment != first->comment ||
            found->browseable != first->browseable || found->readOnly != first->readOnly ||
            found->otherParameters != first->otherParameters)
            std::abort();
    }
    parser.printShares();

    const std::size_t count = shares.size();
    // A second parse must replace the list; appending would double the count of a non-empty one.
    if (!parser.parse() || parser.getSharedFolders().size() != count)
        std::abort();
    return 0;
}
