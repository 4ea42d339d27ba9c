// A console reporter that also keeps each benchmark's real time per
// iteration in seconds, by function name: the median of the repetitions
// when the benchmark is repeated, else its single run. A program prints the
// ratios of its pairs from these after the runs.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace wayline_test {

class MedianTimes : public benchmark::ConsoleReporter {
 public:
  MedianTimes() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string& name = r.run_name.function_name;
      const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") {
          seconds_[name] = seconds;
          medians_.insert(name);
        }
      } else if (!medians_.count(name) && !r.error_occurred) {
        seconds_[name] = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // 0 when the benchmark did not run.
  double Seconds(const std::string& function) const {
    auto it = seconds_.find(function);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
  std::set<std::string> medians_;
};

// Runs the benchmarks the command line selects, then hands their times to
// report (which prints the ratios); the exit code of main.
template <typename Report>
int RunWithMedians(int argc, char** argv, Report report) {
  benchmark::Initialize(&argc, argv);
  MedianTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  report(times);
  benchmark::Shutdown();
  return 0;
}

}  // namespace wayline_test
