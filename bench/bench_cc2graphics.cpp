// The 7,200 x 7,200 background map (104 MB), in the CC2 form, to a 16-bit TGA and back, against
// ImageMagick reading and writing the same TGA (`convert in.tga out.tga`) in the same run. The
// round trip must give back the background map byte for byte. Both sides write new files:
// ImageMagick never waits for the disk, and our outputs do so only where they replace a file.
#include "benchfiles.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cc2graphics/rastertga.h"
#include "common/filetypes.h"
#include "mapimages/rasterimage.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"
#include "bigmap.h"
#include "yardsticks.h"
#include "ratio.h"

using namespace wendrake;

namespace {
const std::string kMap = bench::benchFile("cc2-bgmap");
const std::string kTga = bench::benchFile("cc2-bgmap.tga");
const std::string kBack = bench::benchFile("cc2-bgmap-back");
const std::string kMagickOut = bench::benchFile("cc2-magick.tga");

const std::string& mapFile() {
  static const std::string& path = [] {
    bench::writeBigMap(kMap, raster::Form::CC2);
    bench::removeAtExit({kMap, kTga, kBack, kMagickOut});
    return kMap;
  }();
  return path;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * FileItem(mapFile()).length());
}

void exportMap(EngineContext& ctx, ScriptedDialogs& dialogs) {
  dialogs.answer(mapFile());
  dialogs.answer(kTga);
  TxtrToTGA(ctx, raster::kBackgroundMapTag, false, "BGMap");
}

void importMap(EngineContext& ctx, ScriptedDialogs& dialogs) {
  dialogs.answer(kTga);
  dialogs.answer(kBack);
  TGAToTxtr(ctx, raster::kBackgroundMapTag, "BGMap");
}

// The yardstick: ImageMagick reads our TGA and writes it again.
void ImageMagickConvert(benchmark::State& state) {
  {
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    exportMap(ctx, dialogs);
  }
  const char* convert = std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
  const std::string command = std::string(convert) + " " + kTga + " " + kMagickOut;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(kMagickOut);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("ImageMagick failed");
  }
  setBytes(state);
}

template <typename Run>
void runEngine(benchmark::State& state, Run run, const std::vector<std::string>& outputs) {
  bench::runWithDialogs(state, mapFile(), run, outputs);
}

void BGMapToTGA(benchmark::State& state) { runEngine(state, exportMap, {kTga}); }

void TGAToBGMap(benchmark::State& state) {
  {
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    exportMap(ctx, dialogs);
  }
  runEngine(state, importMap, {kBack});
}

void ToTGAAndBack(benchmark::State& state) {
  runEngine(state, [](EngineContext& ctx, ScriptedDialogs& dialogs) {
    exportMap(ctx, dialogs);
    importMap(ctx, dialogs);
  }, {kTga, kBack});
  if (!bench::sameFileBytes(kMap, kBack)) state.SkipWithError("the round trip changed the background map");
}

BENCHMARK(ImageMagickConvert)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BGMapToTGA)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(TGAToBGMap)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(ToTGAAndBack)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  return bench::runAndReportRatios(argc, argv, "ImageMagickConvert",
                                   {{"BGMapToTGA", 0}, {"TGAToBGMap", 0}, {"ToTGAAndBack", 0.1}});
}
