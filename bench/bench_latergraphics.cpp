// The 7,200 x 7,200 CC3+ background map (104 MB) to a 16-bit TGA and back, against reading and
// writing the same bytes in bulk through the file layer, in the same run: each conversion against one
// bulk copy, the round trip against a round trip of two. The round trip must give back the background
// map byte for byte, and take at most 1.25 times its yardstick's time.
#include <string>

#include "bgmbench.h"
#include "common/filetypes.h"
#include "latergraphics/cc3rastertga.h"
#include "mapimages/rasterimage.h"
#include "ratio.h"

using namespace wendrake;
using namespace wendrake::bench;

namespace {
const std::string kTga = kOutputPath + ".tga";
const std::string kBack = kOutputPath + "-back.bgm";

// The yardstick of the round trip: the map copied in bulk to the TGA's name and back, as the two
// conversions write.
void BulkRoundTrip(benchmark::State& state) {
  removeAtExit({kTga, kBack});
  bulkRoundTrip(state, inputFile(), kTga, kBack, "special/BGM");
}

void exportMap(EngineContext& ctx, ScriptedDialogs& dialogs) {
  dialogs.answer(inputFile());
  dialogs.answer(kTga);
  CC3TxtrToTGA(ctx, raster::kBackgroundMapTag, false, "bgm");
}

void importMap(EngineContext& ctx, ScriptedDialogs& dialogs) {
  dialogs.answer(kTga);
  dialogs.answer(kBack);
  TGAtoCC3Txtr(ctx, raster::kBackgroundMapTag, "bgm");
}

template <typename Run>
void runConverters(benchmark::State& state, Run run) {
  removeAtExit({kTga, kBack});
  runWithDialogs(state, inputFile(), run);
}

void BGMToTGA(benchmark::State& state) { runConverters(state, exportMap); }

void TGAToBGM(benchmark::State& state) {
  {
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    exportMap(ctx, dialogs);
  }
  runConverters(state, importMap);
}

void ToTGAAndBack(benchmark::State& state) {
  runConverters(state, [](EngineContext& ctx, ScriptedDialogs& dialogs) {
    exportMap(ctx, dialogs);
    importMap(ctx, dialogs);
  });
  if (!sameFileBytes(inputFile(), kBack)) state.SkipWithError("the round trip changed the background map");
}

BENCHMARK(BulkReadWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(BulkRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(BGMToTGA)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(TGAToBGM)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(ToTGAAndBack)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  return runAndReportRatios(argc, argv, "BulkReadWrite", {{"BGMToTGA", 0}, {"TGAToBGM", 0}, {"ToTGAAndBack", 1.25, "BulkRoundTrip"}});
}
