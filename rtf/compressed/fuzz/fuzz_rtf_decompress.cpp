// Any input, read three ways: as a body, as it is; as LZFu data after two
// bytes of raw size, under a header whose compressed size and CRC agree
// with it, so that the expansion itself is reached; and as RTF, through the
// tests' compressor and back. The engine and the ring decoder accept the
// same bodies with the same RTF, a refusal and only a refusal has its
// problem, and nothing is read past the input or written past the raw size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "rtf/compressed/rtf_decompress.h"
#include "rtf/compressed/testing/rtf_compressor.h"
#include "seam/server_seam.h"

namespace {

using rtf_compressor::Bytes;

constexpr std::size_t kHeaderRoom = 4;
// Small enough that no claimed raw size makes a large allocation.
constexpr std::size_t kMaxAllocation = std::size_t{1} << 16;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The engine's RTF, checked against the ring decoder's.
std::optional<Bytes> Decompress(const Bytes &body)
{
    const RtfDecompressed result = RtfDecompress(body.data(), body.size(), kHeaderRoom, kMaxAllocation);
    const std::optional<Bytes> ring = rtf_compressor::RingDecompress(body, kMaxAllocation - kHeaderRoom);
    Require((result.status == RtfCompressedStatus::kOk) == (RtfCompressedProblem(result.status) == nullptr));
    Require((result.status == RtfCompressedStatus::kOk) == ring.has_value());
    if (!ring)
        return std::nullopt;
    const Bytes rtf(result.allocation + kHeaderRoom, result.allocation + kHeaderRoom + result.length);
    server_free(result.allocation);
    Require(rtf == *ring);
    return rtf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Decompress(Bytes(data, data + size));
    if (size >= 2) {
        const std::uint32_t raw_size = data[0] | std::uint32_t{data[1]} << 8;
        Decompress(rtf_compressor::LzfuBody(raw_size, Bytes(data + 2, data + size)));
    }
    const std::string_view rtf(reinterpret_cast<const char *>(data), size);
    for (const rtf_compressor::Matching matching :
         {rtf_compressor::Matching::kLongest, rtf_compressor::Matching::kLiteralsOnly}) {
        const std::optional<Bytes> back = Decompress(rtf_compressor::CompressRtf(rtf, matching));
        Require(back && std::string_view(reinterpret_cast<const char *>(back->data()), back->size()) == rtf);
    }
    return 0;
}
