// Throughput of ConvertRtf beside two same-run baselines over the same bytes:
// memcpy, and one plain pass that counts braces and backslashes. Each
// conversion includes refilling its buffer with the document (the callers
// copy the document too), so "ratio_memcpy" compares against that copy alone.
// The Unicode-faithful extractor RtfToText runs on the same documents, and
// "text/convert" is its time over ConvertRtf's; the HTML renderer RtfToHtml,
// on the same reader, too, and "html/text" is its time over RtfToText's,
// with the document's look ("styled/text"); and
// ReadRtfInfo, which reads through the extractor and runs the converter for
// its verdict besides, with "info/text" its time over RtfToText's; and
// RtfPictures, which takes every picture out, with "pictures/text" its time
// over RtfToText's. Besides the generated documents, the word-processor
// documents of the tests ("real/...") make a mix of real ones. A mail body
// that wraps an HTML original ("wrapped_html") is rendered from its original
// and compared with the word-processor document of the same size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "rtf/bench/bench_documents.h"
#include "rtf/converter/rtf_converter.h"
#include "rtf/html/rtf_to_html.h"
#include "rtf/info/rtf_info.h"
#include "rtf/picture/rtf_pictures.h"
#include "rtf/text/rtf_to_text.h"
#include "testing/file_contents.h"
#include "testing/ratio_reporter.h"

namespace {

struct Sizes {
    const char *label;
    std::size_t bytes;
};
constexpr Sizes sizes[] = {{"20KB", 20 * 1024}, {"4MB", 4 * 1024 * 1024}};

void Memcpy(benchmark::State &state, const std::string &document)
{
    std::vector<char> buffer(document.size() + 5);
    for (auto _ : state) {
        std::memcpy(buffer.data(), document.data(), document.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void CountSpecials(benchmark::State &state, const std::string &document)
{
    for (auto _ : state) {
        std::size_t specials = 0;
        for (const char c : document)
            specials += (c == '{') | (c == '}') | (c == '\\');
        benchmark::DoNotOptimize(specials);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void Convert(benchmark::State &state, const std::string &document)
{
    std::vector<char> buffer(document.size() + 5);
    const std::uint64_t length = document.size();
    for (auto _ : state) {
        std::memcpy(buffer.data(), document.data(), document.size());
        if (ConvertRtf(buffer.data(), length, -1) != ecSuccess) {
            state.SkipWithError("conversion failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void Extract(benchmark::State &state, const std::string &document, RtfInputForm input)
{
    std::vector<char> output(RtfToTextBound(document.size()));
    RtfReaderOptions options;
    options.input = input;
    for (auto _ : state) {
        const RtfToTextResult result = RtfToText(document.data(), document.size(), 0, output.data(), options);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

// The result's room is allocated once, as the SQL layer's palloc would be.
void Render(benchmark::State &state, const std::string &document, bool styled)
{
    std::vector<char> room(RtfToHtmlLimit(document.size()));
    auto allocate = [](void *context, std::size_t length) -> char * {
        auto *buffer = static_cast<std::vector<char> *>(context);
        return length <= buffer->size() ? buffer->data() : nullptr;
    };
    const RtfResultRoom result_room{allocate, &room};
    for (auto _ : state) {
        const RtfToHtmlResult result = RtfToHtml(document.data(), document.size(), result_room, {}, styled);
        if (result.status != RtfReaderStatus::kOk) {
            state.SkipWithError("rendering failed");
            break;
        }
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void Inspect(benchmark::State &state, const std::string &document)
{
    for (auto _ : state) {
        RtfInfo info;
        if (ReadRtfInfo(document.data(), document.size(), {}, {nullptr, nullptr}, info) != RtfReaderStatus::kOk) {
            state.SkipWithError("reading failed");
            break;
        }
        benchmark::DoNotOptimize(info);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void TakePictures(benchmark::State &state, const std::string &document)
{
    const RtfPictureSink sink{[](void *, const RtfPicture &picture) {
                                  benchmark::DoNotOptimize(picture.data);
                                  return true;
                              },
                              nullptr};
    for (auto _ : state) {
        if (RtfPictures(document.data(), document.size(), sink) != RtfReaderStatus::kOk) {
            state.SkipWithError("reading failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

// Each conversion's MB/s beside its baselines.
// `real_sizes` gives the size of each real document ("real/...").
void PrintRatios(const BenchmarkRates &rates, const std::map<std::string, std::size_t> &real_sizes)
{
    const auto rateOf = [&rates](const std::string &name) {
        const auto found = rates.find(name);
        return found != rates.end() ? found->second : 0.0;
    };
    std::printf("\n%-40s %12s %12s %12s %14s %14s %12s %14s %12s %10s %12s %12s %10s %14s\n", "document",
                "convert MB/s", "memcpy MB/s", "count MB/s", "ratio_memcpy", "ratio_count", "text MB/s", "text/convert",
                "html MB/s", "html/text", "styled/text", "info MB/s", "info/text", "pictures/text");
    for (const auto &[name, rate] : rates) {
        if (name.rfind("ConvertRtf/", 0) != 0)
            continue;
        const std::string document = name.substr(std::strlen("ConvertRtf/"));
        const double memcpyRate = rateOf("Memcpy/" + document);
        const double countRate = rateOf("CountSpecials/" + document);
        const double textRate = rateOf("RtfToText/" + document);
        const double htmlRate = rateOf("RtfToHtml/" + document);
        const double styledRate = rateOf("RtfToHtmlStyled/" + document);
        const double infoRate = rateOf("RtfInfo/" + document);
        const double picturesRate = rateOf("RtfPictures/" + document);
        std::printf("%-40s %12.0f %12.0f %12.0f %14.3f %14.3f %12.0f %14.2f %12.0f %10.2f %12.2f %12.0f %10.2f "
                    "%14.2f\n",
                    document.c_str(), rate / 1e6, memcpyRate / 1e6, countRate / 1e6, rate / memcpyRate,
                    rate / countRate, textRate / 1e6, rate / textRate, htmlRate / 1e6, textRate / htmlRate,
                    textRate / styledRate, infoRate / 1e6, textRate / infoRate, textRate / picturesRate);
    }
    // The real documents as one mix: the time of rendering them all, and of
    // taking their pictures out, over the time of extracting their text;
    // each document once, and each document's time per byte summed (which
    // weighs the small ones as much as the large).
    for (const bool per_byte : {false, true}) {
        double textSeconds = 0, htmlSeconds = 0, styledSeconds = 0, picturesSeconds = 0;
        for (const auto &[document, size] : real_sizes) {
            const double bytes = per_byte ? 1.0 : static_cast<double>(size);
            textSeconds += bytes / rateOf("RtfToText/" + document);
            htmlSeconds += bytes / rateOf("RtfToHtml/" + document);
            styledSeconds += bytes / rateOf("RtfToHtmlStyled/" + document);
            picturesSeconds += bytes / rateOf("RtfPictures/" + document);
        }
        if (textSeconds > 0)
            std::printf("%sreal-document mix (%s): html/text %.2f, styled/text %.2f, pictures/text %.2f\n",
                        per_byte ? "" : "\n",
                        per_byte ? "time per byte, summed over the documents" : "each document once",
                        htmlSeconds / textSeconds, styledSeconds / textSeconds, picturesSeconds / textSeconds);
    }
    // A mail body that wraps an HTML original, rendered from its original,
    // against an ordinary document of the same size.
    for (const Sizes &size : sizes) {
        const std::string suffix = std::string("/") + size.label;
        const double wrapped = rateOf("RtfToHtml/wrapped_html" + suffix);
        const double ordinary = rateOf("RtfToHtml/word_processor" + suffix);
        if (wrapped > 0 && ordinary > 0)
            std::printf("\nwrapped html (%s): html MB/s %.0f, its time over word_processor's %.2f\n", size.label,
                        wrapped / 1e6, ordinary / wrapped);
    }
    // Code-page text against single-byte code-page text of the same size.
    std::printf("\n%-32s %12s %14s\n", "code-page text", "text MB/s", "/ cp1251 same form");
    for (const auto &[name, rate] : rates) {
        if (name.rfind("RtfToText/cp", 0) != 0)
            continue;
        const std::string document = name.substr(std::strlen("RtfToText/"));
        const bool raw = document.find("_raw/") != std::string::npos;
        const std::string size = document.substr(document.rfind('/'));
        const double baseline = rateOf(std::string("RtfToText/cp1251") + (raw ? "_raw" : "_escapes") + size);
        std::printf("%-32s %12.0f %14.2f\n", document.c_str(), rate / 1e6, baseline / rate);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<BenchDocument> documents;
    std::map<std::string, std::size_t> real_sizes;
    for (const Sizes &size : sizes) {
        for (BenchDocument &document : MakeBenchDocuments(size.bytes)) {
            documents.push_back({document.name + "/" + size.label, std::move(document.rtf)});
        }
    }
    for (const char *path :
         {"rtf/html/tests/fixtures/html_fidelity_libreoffice.rtf", "rtf/html/tests/fixtures/html_fidelity_pandoc.rtf",
          "rtf/html/tests/fixtures/html_nested_libreoffice.rtf", "rtf/html/tests/fixtures/html_styled.rtf",
          "rtf/text/tests/fixtures/fidelity_libreoffice.rtf", "rtf/text/tests/fixtures/fidelity_pandoc.rtf",
          "examples/documents/letter.rtf"}) {
        const std::string name = path;
        documents.push_back(
            {"real/" + name.substr(name.rfind('/') + 1), FileContents(std::string(QUORVALE_SOURCE_DIR) + "/" + path)});
        real_sizes[documents.back().name] = documents.back().rtf.size();
    }
    for (const BenchDocument &document : documents) {
        benchmark::RegisterBenchmark(("Memcpy/" + document.name).c_str(), Memcpy, document.rtf);
        benchmark::RegisterBenchmark(("CountSpecials/" + document.name).c_str(), CountSpecials, document.rtf);
        benchmark::RegisterBenchmark(("ConvertRtf/" + document.name).c_str(), Convert, document.rtf);
        benchmark::RegisterBenchmark(("RtfToText/" + document.name).c_str(), Extract, document.rtf,
                                     RtfInputForm::kText);
        benchmark::RegisterBenchmark(("RtfToHtml/" + document.name).c_str(), Render, document.rtf, false);
        benchmark::RegisterBenchmark(("RtfToHtmlStyled/" + document.name).c_str(), Render, document.rtf, true);
        benchmark::RegisterBenchmark(("RtfInfo/" + document.name).c_str(), Inspect, document.rtf);
        benchmark::RegisterBenchmark(("RtfPictures/" + document.name).c_str(), TakePictures, document.rtf);
    }
    for (const Sizes &size : sizes) {
        for (BenchDocument &document : MakeCodePageDocuments(size.bytes)) {
            const std::string name = "RtfToText/" + document.name + "/" + size.label;
            const RtfInputForm input = document.name.ends_with("_raw") ? RtfInputForm::kBytes : RtfInputForm::kText;
            benchmark::RegisterBenchmark(name.c_str(), Extract, std::move(document.rtf), input);
        }
    }
    return RunBenchmarksWithRatios(&argc, argv,
                                   [&real_sizes](const BenchmarkRates &rates) { PrintRatios(rates, real_sizes); });
}
