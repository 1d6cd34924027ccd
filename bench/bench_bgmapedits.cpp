// Expansion, transposition and join of a 7,200 x 7,200 CC3+ background map, against reading and
// writing the same bytes in bulk through the file layer.
#include "bgmbench.h"
#include "common/filetypes.h"
#include "mapimages/bgmapexpand.h"
#include "mapimages/bgmapjoin.h"
#include "mapimages/bgmaprotate.h"
#include "ratio.h"

using namespace wendrake;
using namespace wendrake::bench;

namespace {
// Three elevation tiles on every side.
void Expand(benchmark::State& state) {
  runEngine(state, 1, [](EngineContext& ctx) { BGMapExpand(ctx, -1, -1, 120, 120, 120, 120); });
}

void Transpose(benchmark::State& state) {
  runEngine(state, 1, [](EngineContext& ctx) { BGMapRotateAndFlip(ctx); });
}

// The map pasted over itself 30 elevation tiles right and down: every row read once as the base,
// most of them once more as the pasted map.
void Join(benchmark::State& state) {
  runEngine(state, 2, [](EngineContext& ctx) { BGMapJoin(ctx, 1200, 1200); });
}

BENCHMARK(BulkReadWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(Expand)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(Transpose)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(Join)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  return runAndReportRatios(argc, argv, "BulkReadWrite", {{"Expand", 1.5}, {"Transpose", 1.6}, {"Join", 2.0}});
}
