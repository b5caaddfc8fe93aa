// Runs the benchmarks, then prints, for every "X/plain" and "X/fast" pair
// measured in this run, how many times faster the fast one was (and the
// same for "X/fast_avx2", "X/fast_sse2" and "X/fast_baseline", the fast
// passes on the AVX2 and SSE2 paths and on the baseline kernels). The machine
// may be shared: run with --benchmark_repetitions=5 to compare medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median of the repetitions stands for
    // the benchmark; without, its one run does.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) times_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %12s %12s %8s %14s %8s %14s %8s %14s %8s\n", "benchmark", "plain", "fast", "ratio",
                "fast_avx2", "ratio", "fast_sse2", "ratio", "fast_baseline", "ratio");
    for (const auto& [name, plain] : times_) {
      const std::size_t at = name.find("/plain");
      if (at == std::string::npos) continue;
      const auto variant = [&](const char* build) {
        const auto found = times_.find(name.substr(0, at) + "/" + build + name.substr(at + 6));
        return found == times_.end() ? 0.0 : found->second;
      };
      const double fast = variant("fast"), avx2 = variant("fast_avx2"), sse2 = variant("fast_sse2"),
                   baseline = variant("fast_baseline");
      if (fast == 0.0) continue;
      std::printf("%-28s %10.1f us %10.1f us %7.1fx", (name.substr(0, at) + name.substr(at + 6)).c_str(),
                  plain, fast, plain / fast);
      for (const double other : {avx2, sse2, baseline}) {
        if (other != 0.0) {
          std::printf(" %12.1f us %7.1fx", other, plain / other);
        } else {
          std::printf(" %14s %8s", "", "");
        }
      }
      std::printf("\n");
    }
    // The fast path with one specialisation left out, against the whole.
    bool header = false;
    for (const auto& [name, fast] : times_) {
      const std::size_t at = name.find("/fast");
      if (at == std::string::npos || name.compare(at, 6, "/fast/") != 0) continue;
      for (const char* variant : {"by_conversion", "no_own_block"}) {
        const auto found = times_.find(name.substr(0, at) + "/" + variant + name.substr(at + 5));
        if (found == times_.end()) continue;
        if (!header) {
          std::printf("\n%-28s %-16s %12s %12s %8s\n", "benchmark", "left out", "fast", "without", "gain");
          header = true;
        }
        std::printf("%-28s %-16s %10.1f us %10.1f us %+6.1f %%\n",
                    (name.substr(0, at) + name.substr(at + 5)).c_str(), variant, fast, found->second,
                    100.0 * (found->second - fast) / fast);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
