// A 7,200 x 7,200 CC3+ background map (104 MB): its conversion to the CC2 form, its crop to the
// middle quarter and its overview map, against reading and writing the same bytes in bulk through
// the file layer.
#include <string>
#include <vector>

#include "mapimages/bgmapconvert.h"
#include "mapimages/overviewmaps.h"
#include "mapimages/rasterimage.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"
#include "bigmap.h"
#include "ratio.h"
#include "yardsticks.h"
#include "common/filetypes.h"

using namespace wendrake;

namespace {
constexpr int32_t kSide = bench::kBigMapSide;
const std::string kInput = "/tmp/wendrake-bench-bgm.bgm";
const std::string kOutput = "/tmp/wendrake-bench-bgm-out";

const std::string& inputFile() {
  static const std::string& path = [] {
    bench::writeBigMap(kInput, raster::Form::CC3Plus);
    bench::removeAtExit({kInput, kOutput});
    return kInput;
  }();
  return path;
}

void setBytes(benchmark::State& state) { bench::setBytesProcessed(state, inputFile()); }

// The reference: the input's bytes read and written in bulk.
void BulkReadWrite(benchmark::State& state) { bench::bulkReadWrite(state, inputFile(), kOutput, "special/BGM"); }

template <typename Run>
void runEngine(benchmark::State& state, Run run) {
  inputFile();
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  for (auto _ : state) {
    dialogs.answer(inputFile());
    dialogs.answer(kOutput);
    run(ctx);
  }
  if (!dialogs.messages.empty()) state.SkipWithError(dialogs.messages.front().c_str());
  setBytes(state);
}

void ConvertToCC2(benchmark::State& state) {
  runEngine(state, [](EngineContext& ctx) { BGMapConvertShrink(ctx, 3, 2, -1, -1, -1, -1); });
}

void CropMiddleQuarter(benchmark::State& state) {
  runEngine(state, [](EngineContext& ctx) {
    BGMapConvertShrink(ctx, -1, -1, kSide / 4, kSide * 3 / 4 - 1, kSide / 4, kSide * 3 / 4 - 1);
  });
}

void OverviewMap(benchmark::State& state) {
  runEngine(state, [](EngineContext& ctx) { MMMapOVMapGenerateFromBGMap(ctx, "OV", -1, 3, -1, -1, -1, -1, 716); });
}

BENCHMARK(BulkReadWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(ConvertToCC2)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(CropMiddleQuarter)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(OverviewMap)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  return bench::runAndReportRatios(argc, argv, "BulkReadWrite",
                                   {{"ConvertToCC2", 1.5}, {"CropMiddleQuarter", 0}, {"OverviewMap", 1.0}});
}
