// rtf_decompress's engine: bodies whose bytes are known, each refusal,
// round trips of every RTF document of the tree through the tests'
// compressor, every cut and every single-byte change of a body, and the
// host's interrupts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "rtf/compressed/rtf_decompress.h"
#include "rtf/compressed/testing/rtf_compressor.h"
#include "seam/server_seam.h"
#include "seam/server_seam_system.h"
#include "testing/case_name.h"
#include "testing/file_contents.h"

namespace {

using rtf_compressor::Bytes;
using rtf_compressor::CompressionCounts;
using rtf_compressor::CompressRtf;
using rtf_compressor::GroupWriter;
using rtf_compressor::LzfuBody;
using rtf_compressor::Matching;
using rtf_compressor::RingDecompress;
using Status = RtfCompressedStatus;

constexpr std::size_t kHeaderRoom = 4;

struct Decompressed {
    Status status;
    std::string rtf;
};

Decompressed Decompress(const Bytes &body, std::size_t max_allocation = SIZE_MAX)
{
    const RtfDecompressed result = RtfDecompress(body.data(), body.size(), kHeaderRoom, max_allocation);
    EXPECT_EQ(result.status == Status::kOk, RtfCompressedProblem(result.status) == nullptr);
    EXPECT_EQ(result.status == Status::kOk, result.allocation != nullptr);
    if (result.allocation == nullptr)
        return {result.status, {}};
    Decompressed decompressed{
        result.status, std::string(reinterpret_cast<const char *>(result.allocation) + kHeaderRoom, result.length)};
    server_free(result.allocation);
    return decompressed;
}

Bytes FromHex(std::string_view hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Every RTF document of the tree's tests, fuzz corpora and examples.
std::vector<std::filesystem::path> TreeDocuments()
{
    std::vector<std::filesystem::path> found;
    const std::filesystem::path root(QUORVALE_SOURCE_DIR);
    for (const char *folder : {"rtf", "examples"})
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && entry.path().extension() == ".rtf")
                found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

Bytes DataOf(const Bytes &body)
{
    return Bytes(body.begin() + kRtfCompressedHeaderSize, body.end());
}

// Hello world: literals and references into the prefix.
const Bytes kHello = FromHex("2d0000002b0000004c5a4675f1c5c7a703000a0072637067313235"
                             "42320af32068656c090020627705b06c647d0a800fa0");
// A reference that repeats what it writes.
const Bytes kRepeat = FromHex("1a0000001c0000004c5a4675e2d44b514100042057585"
                              "95a0d6e7d010eb0");

// LZFu data written token by token: each a literal byte, or an offset and a
// length as a reference.
struct Token {
    int literal;  // -1 for a reference
    std::size_t offset, length;
};
Bytes Tokens(std::initializer_list<Token> tokens)
{
    Bytes data;
    GroupWriter writer(data);
    for (const Token &token : tokens) {
        if (token.literal >= 0)
            writer.Literal(static_cast<std::uint8_t>(token.literal));
        else
            writer.Reference(token.offset, token.length);
    }
    return data;
}
Token Lit(char byte)
{
    return {static_cast<unsigned char>(byte), 0, 0};
}
Token Ref(std::size_t offset, std::size_t length)
{
    return {-1, offset, length};
}
constexpr std::size_t kStart = kRtfDictionaryPrefixSize;

TEST(RtfDecompress, BodiesOfKnownBytes)
{
    EXPECT_EQ(Decompress(kHello).rtf, "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n");
    EXPECT_EQ(Decompress(kRepeat).rtf, "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}");
    // From the prefix's last five bytes on into the three written so far.
    EXPECT_EQ(
        Decompress(LzfuBody(11, Tokens({Lit('a'), Lit('b'), Lit('c'), Ref(kStart - 5, 8), Ref(kStart + 11, 2)}))).rtf,
        "abcab\\txabc");
    // The last byte of the prefix, then the one it wrote itself.
    EXPECT_EQ(Decompress(LzfuBody(2, Tokens({Ref(kStart - 1, 2), Ref(kStart + 2, 2)}))).rtf, "xx");
    // A run of period two, from a reference one nearer than its length.
    EXPECT_EQ(Decompress(LzfuBody(5, Tokens({Lit('a'), Lit('b'), Ref(kStart, 3), Ref(kStart + 5, 2)}))).rtf, "ababa");
    EXPECT_EQ(Decompress(LzfuBody(0, Tokens({Ref(kStart, 2)}))).rtf, "");
    // Stored RTF comes back as it is, whatever its CRC field holds.
    EXPECT_EQ(Decompress(rtf_compressor::StoredBody("{\\rtf1 x}")).rtf, "{\\rtf1 x}");
    EXPECT_EQ(Decompress(rtf_compressor::WithHeader("MELA", 3, 0x12345678, {'{', 'x', '}'})).rtf, "{x}");
    EXPECT_EQ(Decompress(rtf_compressor::StoredBody("")).status, Status::kOk);
}

struct Refusal {
    const char *name;
    Bytes body;
    Status status;
    std::size_t max_allocation = SIZE_MAX;
};

Bytes Changed(Bytes body, std::size_t at, std::uint8_t value)
{
    body.at(at) = value;
    return body;
}
Bytes Appended(Bytes body, std::uint8_t value)
{
    body.push_back(value);
    return body;
}

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, SayWhy)
{
    const Refusal &refusal = GetParam();
    const Decompressed decompressed = Decompress(refusal.body, refusal.max_allocation);
    EXPECT_EQ(decompressed.status, refusal.status) << RtfCompressedProblem(decompressed.status);
    EXPECT_FALSE(RingDecompress(refusal.body, refusal.max_allocation - kHeaderRoom));
}

const Bytes kHelloData = DataOf(kHello);

INSTANTIATE_TEST_SUITE_P(
    RtfDecompress, Refusals,
    testing::Values(
        Refusal{"shorter_than_header", Bytes(kHello.begin(), kHello.begin() + 15), Status::kShorterThanHeader},
        Refusal{"header_alone_of_neither_form", Bytes(16, 0), Status::kUnknownForm},
        Refusal{"form_in_other_case", Changed(kHello, 11, 'U'), Status::kUnknownForm},
        Refusal{"compressed_size_one_short", Appended(kHello, 0), Status::kCompressedSizeDisagrees},
        Refusal{"compressed_size_one_long", Changed(kHello, 0, 0x2e), Status::kCompressedSizeDisagrees},
        Refusal{"raw_size_over_the_largest_result", kHello, Status::kRawSizeOverLimit, kHeaderRoom + 42},
        Refusal{"raw_size_of_4_GB", LzfuBody(0xFFFFFFFF, kHelloData), Status::kRawSizeOverLimit, std::size_t{1} << 30},
        Refusal{"raw_size_past_eight_times_the_data", LzfuBody(8 * 33 + 1, kHelloData), Status::kRawSizeBeyondData},
        Refusal{"raw_size_of_4_GB_from_33_bytes", LzfuBody(0xFFFFFFFF, kHelloData), Status::kRawSizeBeyondData},
        Refusal{"stored_size_over_the_data", rtf_compressor::WithHeader("MELA", 5, 0, {'a', 'b', 'c', 'd'}),
                Status::kStoredSizeDisagrees},
        Refusal{"stored_size_under_the_data", rtf_compressor::WithHeader("MELA", 3, 0, {'a', 'b', 'c', 'd'}),
                Status::kStoredSizeDisagrees},
        Refusal{"crc_disagrees", Changed(kHello, 12, 0xf0), Status::kCrcDisagrees},
        Refusal{"form_of_one_changed_letter", Changed(kHello, 8, 'M'), Status::kUnknownForm},
        Refusal{"reference_to_the_next_unwritten_byte", LzfuBody(2, Tokens({Ref(kStart + 1, 2), Ref(kStart + 2, 2)})),
                Status::kReferenceUnwritten},
        Refusal{"reference_to_the_dictionary_end_unwritten",
                LzfuBody(3, Tokens({Lit('a'), Ref(kRtfDictionarySize - 1, 2), Ref(kStart + 3, 2)})),
                Status::kReferenceUnwritten},
        Refusal{"literal_past_raw_size", LzfuBody(0, Tokens({Lit('a'), Ref(kStart + 1, 2)})), Status::kPastRawSize},
        Refusal{"reference_past_raw_size", LzfuBody(3, Tokens({Ref(0, 4), Ref(kStart + 4, 2)})), Status::kPastRawSize},
        Refusal{"no_end_marker", LzfuBody(1, Tokens({Lit('a')})), Status::kTruncated},
        Refusal{"half_a_reference", LzfuBody(1, {0x01, 0x00}), Status::kTruncated},
        Refusal{"control_byte_alone", LzfuBody(0, {0x00}), Status::kTruncated},
        Refusal{"byte_after_end_marker", LzfuBody(43, Appended(kHelloData, 0)), Status::kBytesAfterEnd},
        Refusal{"short_of_raw_size", LzfuBody(44, kHelloData), Status::kShortOfRawSize},
        Refusal{"short_of_raw_size_at_the_bound", LzfuBody(8 * 33, kHelloData), Status::kShortOfRawSize}),
    CaseName());

TEST(RtfDecompress, RawSizeAtTheLargestResult)
{
    EXPECT_EQ(Decompress(kHello, kHeaderRoom + 43).status, Status::kOk);
    EXPECT_EQ(Decompress(kHello, kHeaderRoom - 1).status, Status::kRawSizeOverLimit);
}

// What the tests' compressor writes comes back through the engine and the
// ring decoder alike; over the tree's documents the bodies hold every kind
// of reference, both ways the dictionary wraps among them.
TEST(RtfDecompress, RoundTripsTheTreesDocuments)
{
    const std::vector<std::filesystem::path> documents = TreeDocuments();
    ASSERT_FALSE(documents.empty());
    CompressionCounts total;
    for (const std::filesystem::path &path : documents) {
        const std::string rtf = FileContents(path);
        for (const Matching matching : {Matching::kLongest, Matching::kLiteralsOnly}) {
            CompressionCounts counts;
            const Bytes body = CompressRtf(rtf, matching, &counts);
            EXPECT_EQ(Decompress(body).rtf, rtf) << path;
            const std::optional<Bytes> ring = RingDecompress(body, SIZE_MAX);
            ASSERT_TRUE(ring) << path;
            EXPECT_EQ(std::string(ring->begin(), ring->end()), rtf) << path;
            total.references += counts.references;
            total.from_prefix += counts.from_prefix;
            total.overlapping += counts.overlapping;
            total.source_wraps += counts.source_wraps;
            total.destination_wraps += counts.destination_wraps;
        }
    }
    EXPECT_GT(total.references, 0u);
    EXPECT_GT(total.from_prefix, 0u);
    EXPECT_GT(total.overlapping, 0u);
    EXPECT_GT(total.source_wraps, 0u);
    EXPECT_GT(total.destination_wraps, 0u);
}

TEST(RtfDecompress, EndMarkerAtEveryBitOfItsControlByte)
{
    const std::string text = "{\\rtf1\\ansi abababab hello}";
    std::set<int> end_bits;
    for (std::size_t length = 0; length <= text.size(); ++length) {
        for (const Matching matching : {Matching::kLongest, Matching::kLiteralsOnly}) {
            CompressionCounts counts;
            const std::string rtf = text.substr(0, length);
            EXPECT_EQ(Decompress(CompressRtf(rtf, matching, &counts)).rtf, rtf) << length;
            end_bits.insert(counts.end_bit);
        }
    }
    EXPECT_EQ(end_bits, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Cut anywhere, under a header refitted to the cut, a body has no end.
TEST(RtfDecompress, EveryCutIsTruncated)
{
    const std::string rtf = FileContents(std::filesystem::path(QUORVALE_SOURCE_DIR) / "examples/documents/letter.rtf");
    const Bytes data = DataOf(CompressRtf(rtf, Matching::kLongest));
    for (std::size_t cut = 0; cut < data.size(); ++cut) {
        const Bytes body = LzfuBody(static_cast<std::uint32_t>(rtf.size()), Bytes(data.begin(), data.begin() + cut));
        const Status status = Decompress(body).status;
        EXPECT_EQ(status, rtf.size() > 8 * cut ? Status::kRawSizeBeyondData : Status::kTruncated) << cut;
    }
}

// Every value at every byte of a body gives its RTF or a refusal; and
// every bit flipped, or the whole byte, under a header refitted to the
// change, reads in the engine as in the ring decoder.
TEST(RtfDecompress, EverySingleByteChange)
{
    const std::string rtf =
        FileContents(std::filesystem::path(QUORVALE_SOURCE_DIR) / "rtf/text/tests/fixtures/fidelity_libreoffice.rtf");
    const Bytes body = CompressRtf(rtf, Matching::kLongest);
    std::size_t accepted_changes = 0;
    for (std::size_t at = 0; at < body.size(); ++at) {
        Bytes changed = body;
        for (int value = 0; value < 256; ++value) {
            changed[at] = static_cast<std::uint8_t>(value);
            const Decompressed decompressed = Decompress(changed);
            EXPECT_TRUE(decompressed.status != Status::kOk || decompressed.rtf == rtf) << at << " " << value;
        }
        if (at < kRtfCompressedHeaderSize)
            continue;
        for (const int flip : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}) {
            changed[at] = static_cast<std::uint8_t>(body[at] ^ flip);
            const Bytes refitted = LzfuBody(static_cast<std::uint32_t>(rtf.size()), DataOf(changed));
            const Decompressed engine = Decompress(refitted);
            const std::optional<Bytes> ring = RingDecompress(refitted, SIZE_MAX);
            ASSERT_EQ(engine.status == Status::kOk, ring.has_value()) << at << " " << flip;
            if (ring) {
                EXPECT_EQ(engine.rtf, std::string(ring->begin(), ring->end())) << at << " " << flip;
                ++accepted_changes;
            }
        }
    }
    // Changed literals, and references of the same length, read as other
    // RTF.
    EXPECT_GT(accepted_changes, 0u);
}

int checks = 0;

// A long body serves the host's interrupts through the CRC and through the
// expansion or the copying, at least once every slice of output, and one
// served without an error changes nothing.
TEST(RtfDecompress, ServesInterruptsEverySlice)
{
    const std::string rtf(std::size_t{40} << 20, 'x');
    system_interrupt_hook = [] { ++checks; };
    for (const Bytes &body : {CompressRtf(rtf, Matching::kLongest), rtf_compressor::StoredBody(rtf)}) {
        checks = 0;
        EXPECT_EQ(Decompress(body).rtf, rtf);
        EXPECT_GE(checks, static_cast<int>(rtf.size() / kRtfDecompressSlice) - 1);
    }
    system_interrupt_hook = nullptr;
}

}  // namespace
