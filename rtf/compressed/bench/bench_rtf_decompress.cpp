// RtfDecompress beside zlib's inflate of the same RTF, in the same run: MB/s
// of RTF written by each, and their ratio, on the tree's word-processor
// documents and on generated prose of 20 KB and 4 MB. The LZFu bodies are
// those of the tests' compressor (greedy longest matches), the zlib streams
// zlib's default level; each decompression writes into room allocated once,
// as the SQL function's one palloc.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtf/compressed/rtf_decompress.h"
#include "rtf/compressed/testing/rtf_compressor.h"
#include "seam/server_seam.h"
#include "testing/file_contents.h"
#include "testing/ratio_reporter.h"

namespace {

using rtf_compressor::Bytes;

// The name does double duty: it ends the names of both benchmarks of the document and later finds
// their rates for the table.
struct Document {
    std::string name;
    std::string rtf;
};

// Paragraphs of words, with a bold word now and then, as letters are.
std::string Prose(std::size_t bytes)
{
    // Twenty-one words, each followed by a space when written, so the text is full of short
    // repeats for both compressors to find.
    static const char *const words[] = {"the",    "quarterly", "report", "shows",    "a",       "steady", "growth",
                                        "of",     "orders",    "across", "regions",  "while",   "costs",  "remain",
                                        "within", "budget",    "and",    "customer", "service", "closed", "tickets"};
    // A fixed seed gives the same text on every run, so the sizes and rates of two runs compare.
    std::uint64_t state = 1;
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\\f0\\fs22 ";
    while (rtf.size() < bytes) {
        // A linear congruential generator modulo 2^64; the unsigned wrap is the modulus.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods (the lowest just
        // alternates), so the choice is made from the top 31 bits.
        const auto pick = static_cast<std::size_t>(state >> 33);
        // The paragraph test comes first and wins where both hold: a pick of 407, which is 11 *
        // 37, ends a paragraph and writes no bold word.
        if (pick % 37 == 0)
            rtf += "\\par\r\n";
        else if (pick % 11 == 0)
            rtf += std::string("{\\b ") + words[pick % std::size(words)] + "} ";
        else
            rtf += std::string(words[pick % std::size(words)]) + " ";
    }
    // The last piece may carry the text a few bytes past the size asked for, and the brace closes
    // the group opened at the start.
    return rtf + "}";
}

// Allocation and release are timed here just as in Inflate, so the ratio compares equal work
// around the two decoders.
void Decompress(benchmark::State &state, const Bytes &body, std::size_t raw_size)
{
    for (auto _ : state) {
        const RtfDecompressed result = RtfDecompress(body.data(), body.size(), 0, SIZE_MAX);
        // A refusal carries no allocation, so leaving the loop here leaks nothing.
        if (result.status != RtfCompressedStatus::kOk) {
            state.SkipWithError("refused");
            break;
        }
        benchmark::DoNotOptimize(result.allocation);
        server_free(result.allocation);
    }
    // The rate counts RTF written, not compressed bytes read; otherwise the better compressor
    // would look slower.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw_size));
}

void Inflate(benchmark::State &state, const Bytes &deflated, std::size_t raw_size)
{
    for (auto _ : state) {
        auto *room = static_cast<Bytef *>(server_alloc(raw_size));
        // uncompress reads the room from this variable and writes the length produced into it, so
        // it is set anew in each iteration.
        uLongf length = raw_size;
        if (uncompress(room, &length, deflated.data(), deflated.size()) != Z_OK || length != raw_size) {
            state.SkipWithError("inflate failed");
            server_free(room);
            break;
        }
        benchmark::DoNotOptimize(room);
        server_free(room);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw_size));
}

// Bytes of one document in its three forms; lzfu includes the 16-byte header.
struct Sizes {
    std::size_t raw, lzfu, zlib;
};

}  // namespace

int main(int argc, char **argv)
{
    // The smaller text fits zlib's 32 KB window but is five times the LZFu dictionary; the larger
    // outgrows both.
    std::vector<Document> documents{{"prose/20KB", Prose(20 * 1024)}, {"prose/4MB", Prose(4 * 1024 * 1024)}};
    for (const char *path :
         {"rtf/html/tests/fixtures/html_fidelity_libreoffice.rtf", "rtf/info/tests/fixtures/info_libreoffice.rtf",
          "rtf/text/tests/fixtures/fidelity_libreoffice.rtf", "rtf/text/tests/fixtures/fidelity_pandoc.rtf",
          "examples/documents/letter.rtf"}) {
        const std::string name = path;
        documents.push_back(
            {"real/" + name.substr(name.rfind('/') + 1), FileContents(std::string(QUORVALE_SOURCE_DIR) + "/" + path)});
    }
    // A vector, not a map, so that the table lists the documents in the order they were
    // registered.
    std::vector<std::pair<std::string, Sizes>> sizes;
    for (const Document &document : documents) {
        const Bytes body = rtf_compressor::CompressRtf(document.rtf, rtf_compressor::Matching::kLongest);
        // The worst-case length on the way in, the true one after compress; the resize below then
        // trims the buffer so that its size is that of the stream.
        uLongf deflated_length = compressBound(document.rtf.size());
        Bytes deflated(deflated_length);
        compress(deflated.data(), &deflated_length, reinterpret_cast<const Bytef *>(document.rtf.data()),
                 document.rtf.size());
        deflated.resize(deflated_length);
        sizes.emplace_back(document.name, Sizes{document.rtf.size(), body.size(), deflated.size()});
        // The benchmarks run after this loop has ended, so the registration keeps its own copies
        // of the compressed bytes.
        benchmark::RegisterBenchmark(("RtfDecompress/" + document.name).c_str(), Decompress, body, document.rtf.size());
        benchmark::RegisterBenchmark(("Inflate/" + document.name).c_str(), Inflate, deflated, document.rtf.size());
    }
    return RunBenchmarksWithRatios(&argc, argv, [&sizes](const BenchmarkRates &rates) {
        std::printf("\n%-36s %10s %10s %10s %14s %12s %16s\n", "document", "RTF KB", "LZFu KB", "zlib KB",
                    "decompress MB/s", "inflate MB/s", "decompress/inflate");
        for (const auto &[name, size] : sizes) {
            // A benchmark with no rate, for instance one left out by a filter, counts as 0 and its
            // row is still printed.
            const auto rate = [&rates](const std::string &key) {
                const auto found = rates.find(key);
                return found != rates.end() ? found->second : 0.0;
            };
            // These keys must be spelled exactly as the names registered above.
            const double decompress = rate("RtfDecompress/" + name), inflate = rate("Inflate/" + name);
            // Units are decimal, so prose/20KB, generated from 20 * 1024 bytes, shows as 20.5. A
            // ratio above 1 means RtfDecompress was the faster.
            std::printf("%-36s %10.1f %10.1f %10.1f %14.0f %12.0f %16.2f\n", name.c_str(), size.raw / 1e3,
                        size.lzfu / 1e3, size.zlib / 1e3, decompress / 1e6, inflate / 1e6, decompress / inflate);
        }
    });
}
