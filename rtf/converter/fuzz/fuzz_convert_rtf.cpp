// ConvertRtf on any bytes, checked against a byte-at-a-time conversion, with
// interrupts served at checks anywhere, and with control symbols taking whole
// UTF-8 characters. The first byte picks the limit: below 0x80 it is
// the limit itself, from 0xF0 up the next four bytes are the limit as a
// signed 32-bit number, otherwise there is no limit. The rest is the document.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtf/converter/fuzz/byte_at_a_time_conversion.h"
#include "rtf/converter/rtf_converter.h"
#include "testing/utf8_check.h"

namespace {

constexpr unsigned char roomMarker = 0xA5;

std::string_view AsText(const unsigned char *bytes, std::size_t length)
{
    return {reinterpret_cast<const char *>(bytes), length};
}

// Served interrupts, counted: each check finds one pending and serves it.
bool ServeInterrupt(void *context)
{
    ++*static_cast<std::uint64_t *>(context);
    return false;
}

// Converts a copy of the document and returns its code and text.
std::pair<std::int32_t, std::string> Convert(const unsigned char *document, std::uint64_t length, std::int32_t limit,
                                             const RtfConversionHost &host)
{
    std::vector<char> buffer(document, document + length);
    buffer.resize(length + 5);
    const std::int32_t code = ConvertRtf(buffer.data(), length, limit, host);
    if (code != ecSuccess)
        return {code, {}};
    return {code, std::string(buffer.data())};
}

bool HasBackslashBeforeNonAscii(const unsigned char *text, std::size_t length)
{
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (text[i] == '\\' && text[i + 1] >= 0x80)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::int32_t limit = rtfNoLimit;
    std::size_t skip = 0;
    if (size > 0) {
        skip = 1;
        if (data[0] < 0x80) {
            limit = data[0];
        } else if (data[0] >= 0xF0 && size >= 5) {
            std::uint32_t raw;
            std::memcpy(&raw, data + 1, sizeof raw);
            limit = static_cast<std::int32_t>(raw);
            skip = 5;
        }
    }
    const unsigned char *document = data + skip;
    const std::uint64_t length = size - skip;

    const ByteAtATimeResult expected = ConvertByteAtATime(document, length, limit);

    std::vector<unsigned char> buffer(document, document + length);
    buffer.resize(length + 5, roomMarker);
    const std::vector<unsigned char> before = buffer;

    const std::int32_t code = ConvertRtf(reinterpret_cast<char *>(buffer.data()), length, limit);
    if (code != expected.code)
        std::abort();
    if (code != ecSuccess) {
        if (buffer != before)
            std::abort();
        return 0;
    }
    const void *zero = std::memchr(buffer.data(), 0, buffer.size());
    if (zero == nullptr)
        std::abort();
    const auto textLength = static_cast<std::size_t>(static_cast<const unsigned char *>(zero) - buffer.data());
    if (textLength > length + 4)
        std::abort();
    if (expected.text.compare(0, std::string::npos, reinterpret_cast<const char *>(buffer.data()), textLength) != 0) {
        std::abort();
    }
    const std::string text(reinterpret_cast<const char *>(buffer.data()), textLength);

    // Interrupts served at checks every 1 to 64 bytes, wherever they fall,
    // change nothing.
    std::uint64_t served = 0;
    const std::uint64_t interval = 1 + (length == 0 ? 0 : document[length - 1] % 64);
    const RtfConversionHost servingHost{
        {ServeInterrupt, &served, interval}, {nullptr, nullptr, nullptr}, nullptr, nullptr};
    if (Convert(document, length, limit, servingHost) != std::make_pair(code, text))
        std::abort();
    if (limit < 0 && code == ecSuccess && length > 2 * interval + 64 && served == 0)
        std::abort();

    // Taking a control symbol's whole UTF-8 character gives valid text for
    // valid input, and changes nothing where no such symbol is.
    const RtfConversionHost utf8Host{{nullptr, nullptr, 0}, {nullptr, nullptr, nullptr}, &rtfUtf8Encoding, nullptr};
    const auto [utf8Code, utf8Text] = Convert(document, length, limit, utf8Host);
    const bool validInput = IsValidUtf8(AsText(document, length));
    if (validInput && utf8Code == ecSuccess && !IsValidUtf8(utf8Text)) {
        std::abort();
    }
    if (!HasBackslashBeforeNonAscii(document, length) &&
        std::make_pair(utf8Code, utf8Text) != std::make_pair(code, text)) {
        std::abort();
    }
    return 0;
}
