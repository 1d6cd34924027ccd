// A 7,200 x 7,200 CC3+ background map (104 MB): its conversion to the CC2 form, its crop to the
// middle quarter and its overview map, against reading and writing the same bytes in bulk through
// the file layer.
#include "bgmbench.h"
#include "common/filetypes.h"
#include "mapimages/bgmapconvert.h"
#include "mapimages/overviewmaps.h"
#include "ratio.h"

using namespace wendrake;
using namespace wendrake::bench;

namespace {
void ConvertToCC2(benchmark::State& state) {
  runEngine(state, 1, [](EngineContext& ctx) { BGMapConvertShrink(ctx, 3, 2, -1, -1, -1, -1); });
}

void CropMiddleQuarter(benchmark::State& state) {
  runEngine(state, 1, [](EngineContext& ctx) {
    BGMapConvertShrink(ctx, -1, -1, kSide / 4, kSide * 3 / 4 - 1, kSide / 4, kSide * 3 / 4 - 1);
  });
}

void OverviewMap(benchmark::State& state) {
  runEngine(state, 1, [](EngineContext& ctx) { MMMapOVMapGenerateFromBGMap(ctx, "OV", -1, 3, -1, -1, -1, -1, 716); });
}

BENCHMARK(BulkReadWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(ConvertToCC2)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(CropMiddleQuarter)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(OverviewMap)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  return runAndReportRatios(argc, argv, "BulkReadWrite",
                            {{"ConvertToCC2", 1.5}, {"CropMiddleQuarter", 0}, {"OverviewMap", 1.0}});
}
