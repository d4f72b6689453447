// What the tests, the fuzz target and the benchmark of rtf_decompress share:
// a compressor that writes LZFu bodies (greedy longest matches over the
// dictionary, or literals only), a writer of MELA bodies, and a decoder of
// its own that keeps the 4,096-byte dictionary as a ring, to compare the
// engine against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "rtf/compressed/rtf_decompress.h"

namespace rtf_compressor {

using Bytes = std::vector<std::uint8_t>;

enum class Matching { kLongest, kLiteralsOnly };

// What a compression wrote, to show which cases a body holds.
struct CompressionCounts {
    std::size_t literals = 0;
    std::size_t references = 0;
    std::size_t from_prefix = 0;        // the source begins in the prefix
    std::size_t overlapping = 0;        // the source runs into what it writes
    std::size_t source_wraps = 0;       // the source runs past the dictionary's end
    std::size_t destination_wraps = 0;  // the bytes written run past it
    int end_bit = -1;                   // the end marker's bit in its control byte
};

inline void AppendLittleEndian32(Bytes &bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The 16-byte header and `data`, with the sizes and `crc` given.
inline Bytes WithHeader(const char (&form)[5], std::uint32_t raw_size, std::uint32_t crc, const Bytes &data)
{
    Bytes body;
    AppendLittleEndian32(body, static_cast<std::uint32_t>(data.size() + 12));
    AppendLittleEndian32(body, raw_size);
    body.insert(body.end(), form, form + 4);
    AppendLittleEndian32(body, crc);
    body.insert(body.end(), data.begin(), data.end());
    return body;
}

// An LZFu body of `data` under a header that agrees with it.
inline Bytes LzfuBody(std::uint32_t raw_size, const Bytes &data)
{
    return WithHeader("LZFu", raw_size, RtfCompressedCrc(data.data(), data.size()), data);
}

inline Bytes StoredBody(std::string_view rtf)
{
    return WithHeader("MELA", static_cast<std::uint32_t>(rtf.size()), 0, Bytes(rtf.begin(), rtf.end()));
}

class GroupWriter {
public:
    explicit GroupWriter(Bytes &data) : data_(data) {}
    void Literal(std::uint8_t byte)
    {
        Bit(false);
        data_.push_back(byte);
    }
    void Reference(std::size_t offset, std::size_t length)
    {
        Bit(true);
        const auto token = static_cast<unsigned>(offset << 4 | (length - 2));
        data_.push_back(static_cast<std::uint8_t>(token >> 8));
        data_.push_back(static_cast<std::uint8_t>(token));
    }
    int bit() const { return bit_; }

private:
    void Bit(bool reference)
    {
        if (bit_ == 8) {
            control_ = data_.size();
            data_.push_back(0);
            bit_ = 0;
        }
        if (reference)
            data_[control_] = static_cast<std::uint8_t>(data_[control_] | 1u << bit_);
        ++bit_;
    }
    Bytes &data_;
    std::size_t control_ = 0;
    int bit_ = 8;
};

// The LZFu body of `rtf`.
inline Bytes CompressRtf(std::string_view rtf, Matching matching, CompressionCounts *counts = nullptr)
{
    constexpr std::size_t kLongest = 17;
    constexpr std::size_t kNone = SIZE_MAX;
    const std::size_t prefix = kRtfDictionaryPrefixSize;
    std::string_view text_prefix(kRtfDictionaryPrefix, prefix);
    Bytes text(text_prefix.begin(), text_prefix.end());
    text.insert(text.end(), rtf.begin(), rtf.end());
    // Positions of the text by their first two bytes, newest first.
    std::vector<std::size_t> newest(1 << 16, kNone), older(text.size(), kNone);
    const auto key = [&text](std::size_t at) { return std::size_t{text[at]} << 8 | text[at + 1]; };
    const auto remember = [&](std::size_t at) {
        if (at + 1 < text.size()) {
            older[at] = newest[key(at)];
            newest[key(at)] = at;
        }
    };
    for (std::size_t at = 0; at < prefix; ++at)
        remember(at);

    CompressionCounts counted;
    Bytes data;
    GroupWriter writer(data);
    for (std::size_t at = prefix; at < text.size();) {
        std::size_t best = 0, best_from = 0;
        if (matching == Matching::kLongest && at + 1 < text.size()) {
            const std::size_t most = std::min(kLongest, text.size() - at);
            for (std::size_t from = newest[key(at)]; from != kNone && at - from < kRtfDictionarySize;
                 from = older[from]) {
                std::size_t length = 0;
                while (length < most && text[from + length] == text[at + length])
                    ++length;
                if (length > best) {
                    best = length;
                    best_from = from;
                }
                if (best == most)
                    break;
            }
        }
        if (best < 2) {
            writer.Literal(text[at]);
            ++counted.literals;
            remember(at++);
            continue;
        }
        writer.Reference(best_from % kRtfDictionarySize, best);
        ++counted.references;
        counted.from_prefix += best_from < prefix;
        counted.overlapping += at - best_from < best;
        counted.source_wraps += best_from % kRtfDictionarySize + best > kRtfDictionarySize;
        counted.destination_wraps += at % kRtfDictionarySize + best > kRtfDictionarySize;
        for (std::size_t end = at + best; at < end;)
            remember(at++);
    }
    counted.end_bit = writer.bit() % 8;
    writer.Reference(text.size() % kRtfDictionarySize, 2);
    if (counts != nullptr)
        *counts = counted;
    return LzfuBody(static_cast<std::uint32_t>(rtf.size()), data);
}

inline std::uint32_t BitwiseCrc(const std::uint8_t *data, std::size_t length)
{
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

// The RTF of a body as a decoder that writes into a 4,096-byte ring reads
// it, with the same refusals; nothing when it refuses.
inline std::optional<Bytes> RingDecompress(const Bytes &body, std::size_t max_raw_size)
{
    const auto le32 = [&body](std::size_t at) {
        return std::uint32_t{body[at]} | std::uint32_t{body[at + 1]} << 8 | std::uint32_t{body[at + 2]} << 16 |
               std::uint32_t{body[at + 3]} << 24;
    };
    if (body.size() < kRtfCompressedHeaderSize || le32(0) != body.size() - 4 || le32(4) > max_raw_size)
        return std::nullopt;
    const std::size_t raw_size = le32(4);
    const std::string_view form(reinterpret_cast<const char *>(body.data()) + 8, 4);
    const Bytes data(body.begin() + kRtfCompressedHeaderSize, body.end());
    if (form == "MELA")
        return data.size() == raw_size ? std::optional<Bytes>(data) : std::nullopt;
    if (form != "LZFu" || BitwiseCrc(data.data(), data.size()) != le32(12))
        return std::nullopt;

    std::uint8_t ring[kRtfDictionarySize];
    std::copy(kRtfDictionaryPrefix, kRtfDictionaryPrefix + kRtfDictionaryPrefixSize, ring);
    std::size_t write = kRtfDictionaryPrefixSize;
    bool wrapped = false;
    Bytes out;
    const auto put = [&](std::uint8_t byte) {
        if (out.size() == raw_size)
            return false;
        out.push_back(byte);
        ring[write] = byte;
        write = (write + 1) % kRtfDictionarySize;
        wrapped = wrapped || write == 0;
        return true;
    };
    for (std::size_t at = 0; at < data.size();) {
        const unsigned control = data[at++];
        for (int bit = 0; bit < 8; ++bit) {
            if ((control >> bit & 1) == 0) {
                if (at == data.size() || !put(data[at++]))
                    return std::nullopt;
                continue;
            }
            if (data.size() - at < 2)
                return std::nullopt;
            const std::size_t offset = std::size_t{data[at]} << 4 | data[at + 1] >> 4;
            const std::size_t length = (data[at + 1] & 0xFu) + 2;
            at += 2;
            if (offset == write) {
                if (at != data.size() || out.size() != raw_size)
                    return std::nullopt;
                return out;
            }
            if (!wrapped && offset > write)
                return std::nullopt;
            for (std::size_t i = 0; i < length; ++i)
                if (!put(ring[(offset + i) % kRtfDictionarySize]))
                    return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace rtf_compressor
