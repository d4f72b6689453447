/*
 * Gathers the throughput of successful runs while the usual console table is printed, then hands
 * the rates to the caller's function. ReportRuns fills the map as results arrive, and Finalize
 * passes it on once the table is complete.
 */
#include "testing/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(const std::function<void(const BenchmarkRates &)> &printRatios) : printRatios_(printRatios)
    {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            // A run without this counter is left out; when a name repeats, the last rate replaces
            // the earlier one.
            if (rate != run.counters.end() && !run.error_occurred)
                rates_[run.benchmark_name()] = rate->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printRatios_(rates_);
    }

private:
    // A reference, not a copy: the function must outlive the reporter.
    const std::function<void(const BenchmarkRates &)> &printRatios_;
    BenchmarkRates rates_;
};

}  // namespace

int RunBenchmarksWithRatios(int *argc, char **argv, const std::function<void(const BenchmarkRates &)> &printRatios)
{
    benchmark::Initialize(argc, argv);
    RatioReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
