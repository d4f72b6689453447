// Time of RtfToText on ~20 KB documents, printed as a ratio against a
// same-run baseline: a minimal single-pass stripper that drops braces and
// control words and copies the other bytes (the least work any converter
// does on the same bytes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "rtf_to_text.h"

namespace {

// Appends whole copies of the body, so no group or control word is cut and the result may pass the
// size by up to one body. The last brace closes the group opened by the header. An empty body
// would never end the loop.
std::string Repeat(const std::string &body, std::size_t size) {
  std::string document = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                         "{\\f1\\froman\\fcharset204 Times;}}{\\colortbl;\\red0\\green0\\blue0;}\n";
  while (document.size() < size) document += body;
  return document + "}";
}

// Built on the first call and kept until exit. The registered benchmarks hold pointers to these
// strings, which stay valid because the map is never changed.
const std::map<std::string, std::string> &Documents() {
  static const std::map<std::string, std::string> documents = {
      {"english", Repeat("\\pard\\plain\\f0\\fs24 The quick brown fox jumps over the {\\b lazy} dog, "
                         "and {\\i again} it jumps.\\par\n",
                         20000)},
      {"word_like", Repeat("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\f0\\fs22\\lang1033\\langfe1033 Don\\rquote t "
                           "stop \\ldblquote here\\rdblquote \\emdash go on.}{\\*\\bkmkstart x}{\\*\\bkmkend x}\\par\n",
                           20000)},
      {"cyrillic_unicode", Repeat("\\f0 \\u1055\\'3f\\u1088\\'3f\\u1080\\'3f\\u1074\\'3f\\u1077\\'3f\\u1090\\'3f "
                                  "\\u1084\\'3f\\u1080\\'3f\\u1088\\'3f\\par\n",
                                  20000)},
      {"cyrillic_codepage", Repeat("\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\'ec\\'e8\\'f0\\par\n", 20000)},
      {"table", Repeat("\\trowd\\cellx1000\\cellx2000\\intbl cell one\\cell cell two\\cell\\row\n", 20000)},
  };
  return documents;
}

// The output can't outgrow the document, as each input byte is copied at most once. For "\fs24
// The" the inner loop passes fs24, the delimiter space is dropped and "The" is copied.
void Baseline(benchmark::State &state, const std::string *document) {
  std::vector<char> out(document->size());
  for (auto _ : state) {
    std::size_t length = 0;
    const char *p = document->data();
    const char *end = p + document->size();
    while (p < end) {
      const char c = *p++;
      if (c == '{' || c == '}' || c == '\r' || c == '\n') continue;
      if (c == '\\') {
        while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))) ++p;
        if (p < end && *p == ' ') ++p;
        continue;
      }
      out[length++] = c;
    }
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
}

// The buffer is allocated once, outside the timed loop, so only the conversion is measured.
void Extract(benchmark::State &state, const std::string *document) {
  std::vector<char> out(RtfToTextBound(document->size()));
  for (auto _ : state) {
    const RtfToTextResult result = RtfToText(document->data(), document->size(), 0, out.data());
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
}

// Prints the usual console report while noting the time per call of each run, so that the ratios
// can be worked out once both halves of a pair are known.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      // Skipping runs without iterations avoids a division by zero. A later run of the same name
      // replaces the earlier time.
      if (run.iterations > 0) seconds_per_call_[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nRtfToText time / baseline stripper time:\n");
    for (const auto &[name, document] : Documents()) {
      // These prefixes must match the names registered in main; otherwise the lookup fails and the
      // row silently disappears.
      const auto baseline = seconds_per_call_.find("baseline/" + name);
      const auto extract = seconds_per_call_.find("rtf_to_text/" + name);
      // A benchmark filter can leave out one half of a pair, and then there is no ratio to print.
      // With 10 and 25 microseconds the row shows 2.50x.
      if (baseline == seconds_per_call_.end() || extract == seconds_per_call_.end()) continue;
      std::printf("  %-20s %6zu bytes  %.2fx\n", name.c_str(), document.size(), extract->second / baseline->second);
    }
  }

 private:
  std::map<std::string, double> seconds_per_call_;
};

}  // namespace

int main(int argc, char **argv) {
  // Registering both halves together makes them run one after the other by default, under similar
  // machine conditions.
  for (const auto &[name, document] : Documents()) {
    benchmark::RegisterBenchmark(("baseline/" + name).c_str(), Baseline, &document);
    benchmark::RegisterBenchmark(("rtf_to_text/" + name).c_str(), Extract, &document);
  }
  // Reads the benchmark flags, so it has to come before the run.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The times exist only after the run has returned.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
