// Runs ConvertRtf the way its callers do: the document in a buffer with five
// bytes of room. On failure it checks that every byte of the buffer, the room
// included, is as it was before the call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtf/converter/rtf_converter.h"

struct ConversionResult {
    std::int32_t code;
    std::string text;  // the zero-terminated text on success, empty otherwise
};

inline ConversionResult RunConversion(const std::string &document, std::int32_t limit,
                                      const RtfConversionHost *host = nullptr)
{
    constexpr unsigned char roomMarker = 0xA5;
    std::vector<char> buffer(document.begin(), document.end());
    buffer.resize(document.size() + 5, static_cast<char>(roomMarker));
    const std::vector<char> before = buffer;
    const std::uint64_t length = document.size();
    const std::int32_t code =
        host != nullptr ? ConvertRtf(buffer.data(), length, limit, *host) : ConvertRtf(buffer.data(), length, limit);
    if (code != ecSuccess) {
        EXPECT_EQ(before, buffer) << "a failed conversion changed the buffer";
        return {code, {}};
    }
    const void *zero = std::memchr(buffer.data(), '\0', buffer.size());
    EXPECT_NE(zero, nullptr) << "the text is not zero-terminated within the room";
    if (zero == nullptr)
        return {code, {}};
    return {code, std::string(static_cast<const char *>(buffer.data()), static_cast<const char *>(zero))};
}
