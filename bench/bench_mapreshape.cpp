// Expanding and transposing a 480 x 480 tile map data file, against merely reading the same file
// line by line: each, with the look at the file that decides its save dialog, must stay within 2.5
// times that read. The transposition holds the whole tile
// section; its peak memory is printed against the input file's size.
#include <cstdio>
#include <fstream>
#include <string>

#include "common/filetypes.h"
#include "mapdata/dataexpand.h"
#include "mapdata/datarotateandflip.h"
#include "mapdatabench.h"
#include "platform/io/dialogs.h"
#include "ratio.h"

using namespace wendrake;

namespace {
using bench::benchMapFile;
using bench::kMapOutput;
using bench::PlainRead;

using bench::checkedBenchMap;

// Runs an engine on the checked bench map; its result text must begin with `expected`.
template <typename Run>
void runOnBenchMap(benchmark::State& state, const std::string& resultText, const std::string& expected, Run run) {
  ScriptedContext ctx;
  MapWindowState window = checkedBenchMap();
  bench::runOnBenchMap(state, ctx, window, run);
  if (!ctx.text(resultText).starts_with(expected)) state.SkipWithError("incomplete run");
}

// Three deployment tiles on every side: 498 x 498 tiles written.
void Expand(benchmark::State& state) {
  runOnBenchMap(state, "StaticTextExpandResult", "248004 tiles expected, 248004 tiles written.",
                [](EngineContext& ctx, MapWindowState& window) {
                  DataExpand(ctx, window, -1, -1, 9, 9, 9, 9, "NEW", 10);
                });
}

void Transpose(benchmark::State& state) {
  runOnBenchMap(state, "StaticTextRotateResult", "230400 tiles expected, 230400 tiles written.",
                [](EngineContext& ctx, MapWindowState& window) { DataRotateAndFlip(ctx, window); });
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 where the system has none.
long statusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// Resets the peak to the current size (Linux), runs one transposition and prints how far above the
// size before the run the peak went.
void printTransposePeakMemory() {
  benchMapFile();
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long before = statusKb("VmRSS");
  {
    ScriptedContext ctx;
    MapWindowState window = checkedBenchMap();
    ScopedScriptedDialogs dialogs;
    dialogs.answer(kMapOutput);
    DataRotateAndFlip(ctx, window);
  }
  const long peak = statusKb("VmHWM");
  const double input = static_cast<double>(FileItem(benchMapFile()).length()) / 1024.0;
  if (before < 0 || peak < 0) {
    std::printf("transposition peak memory: not available on this system\n");
    return;
  }
  const double used = static_cast<double>(peak - before);
  std::printf("transposition peak memory: %.1f MB above the %.1f MB before it, input file %.1f MB: ratio %.2f "
              "(bound 2.00: %s)\n",
              used / 1024.0, before / 1024.0, input / 1024.0, used / input, used < 2 * input ? "within" : "OVER");
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(Expand)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(Transpose)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  printTransposePeakMemory();
  return bench::runAndReportRatios(argc, argv, "PlainRead", {{"Expand", 2.5}, {"Transpose", 2.5}});
}
