// The main of every benchmark: Google Benchmark's console table, then the
// benchmark's own ratios against the baselines measured in the same run.
#pragma once

#include <functional>
#include <map>
#include <string>

// Bytes per second of each run that succeeded, by benchmark name.
using BenchmarkRates = std::map<std::string, double>;

// Runs the registered benchmarks with the command line's options and prints
// the console table; then calls printRatios with the rates of all runs.
// Returns the exit status for main.
int RunBenchmarksWithRatios(int *argc, char **argv, const std::function<void(const BenchmarkRates &)> &printRatios);
