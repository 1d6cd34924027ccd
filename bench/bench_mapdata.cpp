// Converting a 480 x 480 tile map data file from the CC3+ to the CC2 form with a 40-row translation
// table in use, against merely reading the same file line by line: the conversion, with its look at
// the file before the dialog, must cost at most 2.5 times the reading it cannot avoid.
#include <string>

#include "mapdata/dataconvertshrink.h"
#include "mapdata/tilelinetranslation.h"
#include "platform/io/dialogs.h"
#include "mapdatabench.h"
#include "ratio.h"
#include "common/filetypes.h"

using namespace wendrake;

namespace {
using bench::benchMapFile;
using bench::PlainRead;

void ConvertCC3ToCC2WithTable(benchmark::State& state) {
  FileTypes::_Initialize();
  ScriptedContext ctx;
  auto& rows = ctx.lists[kTranslationListBox].rows;
  for (int r = 0; r < 40; ++r)
    rows.push_back({"element " + std::to_string(r), std::to_string(r), std::to_string((r * 3) % 50), "bench"});
  MapWindowState window = bench::checkedBenchMap();
  window.UseTranslation = 2;
  bench::runOnBenchMap(state, ctx, window, [](EngineContext& c, MapWindowState& w) {
    DataConvertShrink(c, w, -1, 2, -1, -1, -1, -1);
  });
  if (ctx.text("StaticTextShrinkResult") != "230400 tiles expected, 230400 tiles written.")
    state.SkipWithError("conversion incomplete");
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(ConvertCC3ToCC2WithTable)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  return wendrake::bench::runAndReportRatios(argc, argv, "PlainRead", {{"ConvertCC3ToCC2WithTable", 2.5}});
}
