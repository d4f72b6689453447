// Any input, in either form: no crash, no leak, a result; JSON text that is
// valid UTF-8 without zero bytes; and, for input without bytes from 0x80 up,
// the same answer in both forms, which differ only in reading such bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtf/info/info_json.h"
#include "rtf/info/rtf_info.h"
#include "testing/utf8_check.h"

namespace {

std::string JsonOf(const char *input, std::size_t length, RtfInputForm form)
{
    RtfInfo info;
    if (ReadRtfInfo(input, length, {form, {}, nullptr}, {nullptr, nullptr}, info) != RtfReaderStatus::kOk)
        std::abort();
    std::string json = RtfInfoToJson(info);
    if (!IsValidUtf8(json) || json.find('\0') != std::string::npos)
        std::abort();
    return json;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *input = reinterpret_cast<const char *>(data);
    const std::string as_text = JsonOf(input, size, RtfInputForm::kText);
    const std::string as_bytes = JsonOf(input, size, RtfInputForm::kBytes);
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i)
        ascii = ascii && data[i] < 0x80;
    if (ascii && as_text != as_bytes)
        std::abort();
    return 0;
}
