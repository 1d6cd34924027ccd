// Runs the registered benchmarks, then prints each one's time and its ratio to a reference
// benchmark of the same run, with the bound it must stay within.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wendrake::bench {

class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        // The fastest repetition: on a shared machine the others measure the neighbours.
        double t = r.real_accumulated_time / static_cast<double>(r.iterations);
        auto [it, fresh] = seconds.emplace(r.run_name.function_name, t);
        if (!fresh && t < it->second) it->second = t;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;  // by benchmark function, per iteration
};

struct Bound {
  Bound(std::string benchmark, double bound, std::string against = "")
      : name(std::move(benchmark)), maxRatio(bound), reference(std::move(against)) {}
  std::string name;
  double maxRatio;        // 0: printed only
  std::string reference;  // the benchmark it is measured against, where not the run's reference
};

// Returns 0; a ratio above its bound is reported, not failed, since machines differ. `more`, where
// given, prints further figures from the fastest time per iteration of each benchmark.
inline int runAndReportRatios(int argc, char** argv, const std::string& reference, const std::vector<Bound>& bounds,
                              const std::function<void(const std::map<std::string, double>&)>& more = {}) {
  benchmark::Initialize(&argc, argv);
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto find = [&](const std::string& prefix) -> double {
    for (const auto& [name, s] : reporter.seconds)
      if (name.rfind(prefix, 0) == 0) return s;
    return 0;
  };
  double ref = find(reference);
  std::printf("\nreference %-40s %10.3f ms\n", reference.c_str(), ref * 1e3);
  for (const auto& b : bounds) {
    const double own = b.reference.empty() ? ref : find(b.reference);
    double t = find(b.name);
    if (own <= 0 || t <= 0) continue;
    double ratio = t / own;
    std::printf("%-50s %10.3f ms  ratio %5.2f", b.name.c_str(), t * 1e3, ratio);
    if (!b.reference.empty()) std::printf(" to %s (%.3f ms)", b.reference.c_str(), own * 1e3);
    if (b.maxRatio > 0) std::printf("  (bound %.2f: %s)", b.maxRatio, ratio <= b.maxRatio ? "within" : "OVER");
    std::printf("\n");
  }
  if (more) more(reporter.seconds);
  benchmark::Shutdown();
  return 0;
}

}  // namespace wendrake::bench
