// Runs the benchmarks, then prints, for every "X/plain" and "X/fast" pair
// measured in this run, how many times faster the fast one was. The machine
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
    std::printf("\n%-28s %12s %12s %8s\n", "benchmark", "plain", "fast", "ratio");
    for (const auto& [name, plain] : times_) {
      const std::size_t at = name.find("/plain");
      if (at == std::string::npos) continue;
      const auto fast = times_.find(name.substr(0, at) + "/fast" + name.substr(at + 6));
      if (fast == times_.end()) continue;
      std::printf("%-28s %10.1f us %10.1f us %7.1fx\n", (name.substr(0, at) + name.substr(at + 6)).c_str(),
                  plain, fast->second, plain / fast->second);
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
