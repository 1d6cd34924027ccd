// Converting a 480 x 480 tile map data file from the CC3+ to the CC2 form with a 40-row translation
// table in use, against merely reading the same file line by line: the conversion must cost little
// more than the reading it cannot avoid.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "mapdata/dataconvertshrink.h"
#include "mapdata/tilelinetranslation.h"
#include "platform/io/dialogs.h"
#include "platform/io/fileitem.h"
#include "ratio.h"
#include "common/filetypes.h"
#include "common/lineutils.h"

using namespace wendrake;

namespace {
constexpr int kTiles = 480;
const char* const kInput = "/tmp/wendrake-bench-mapdata.txt";
const char* const kOutput = "/tmp/wendrake-bench-mapdata-out";

const std::string& benchFile() {
  static std::string path = [] {
    auto out = BinaryStream::createOutput(kInput, "", "");
    std::string head = "10 bench map\r\n\r\n" + std::to_string(kTiles) + " X Max\r\n" + std::to_string(kTiles) +
                       " Y Max\r\n0\r\n0\r\nIdx\tE0\tE1\tE2\tE3\tE4\tE5\tE6\tE7\tE8\tE9\tE10\tE11\tE12\tE13\tE14\tE15\r\n&\r\n";
    out->write(head);
    std::string line;
    for (int i = 0; i < kTiles * kTiles; ++i) {
      line = std::to_string(i);
      for (int e = 0; e < 16; ++e) line += "\t" + std::to_string((i * 7 + e * 13) % 60);
      for (int h = 0; h < 16; ++h) line += "\t" + std::to_string((i / kTiles + h) % 120);
      line += "\r\n";
      out->write(line);
    }
    out->write(std::string("#\r\n"));
    out->commit();
    std::atexit([] {
      unlink(kInput);
      unlink(kOutput);
    });
    return std::string(kInput);
  }();
  return path;
}

void PlainRead(benchmark::State& state) {
  FileItem file(benchFile());
  for (auto _ : state) {
    auto in = file.openForReading();
    int32_t eol = gmDetermineFileDelimiter(file);
    size_t bytes = 0;
    while (!in->eof()) bytes += gmReadLine(*in, eol).size();
    benchmark::DoNotOptimize(bytes);
  }
}

void ConvertCC3ToCC2WithTable(benchmark::State& state) {
  FileTypes::_Initialize();
  ScriptedContext ctx;
  auto& rows = ctx.lists[kTranslationListBox].rows;
  for (int r = 0; r < 40; ++r)
    rows.push_back({"element " + std::to_string(r), std::to_string(r), std::to_string((r * 3) % 50), "bench"});
  MapWindowState window;
  window.InputFileName = benchFile();
  window.ValidFileSelected = true;
  window.UseTranslation = 2;
  for (auto _ : state) {
    ScopedScriptedDialogs dialogs;
    dialogs.answer(kOutput);
    DataConvertShrink(ctx, window, -1, 2, -1, -1, -1, -1);
  }
  if (ctx.text("StaticTextShrinkResult") != "230400 tiles expected, 230400 tiles written.")
    state.SkipWithError("conversion incomplete");
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(ConvertCC3ToCC2WithTable)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  return wendrake::bench::runAndReportRatios(argc, argv, "PlainRead", {{"ConvertCC3ToCC2WithTable", 4.0}});
}
