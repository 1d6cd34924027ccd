// The map data file the map data benchmarks share: 480 x 480 tiles (the games' largest maps) in the
// CC3+ form, and its plain line-by-line read, the yardstick of every map data engine.
#pragma once

#include "benchfiles.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/lineutils.h"
#include "mapdata/mapwindowstate.h"
#include "platform/io/binarystream.h"
#include "platform/io/dialogs.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake::bench {

constexpr int kMapTiles = 480;
inline const std::string kMapInput = benchFile("mapdata.txt");
inline const std::string kMapOutput = benchFile("mapdata-out");

// Written once per run, removed at exit.
inline const std::string& benchMapFile() {
  static std::string path = [] {
    auto out = OutputFile::create(kMapInput, "", "");
    std::string head = "10 bench map\r\n\r\n" + std::to_string(kMapTiles) + " X Max\r\n" + std::to_string(kMapTiles) +
                       " Y Max\r\n0\r\n0\r\nIdx\tE0\tE1\tE2\tE3\tE4\tE5\tE6\tE7\tE8\tE9\tE10\tE11\tE12\tE13\tE14\tE15\r\n&\r\n";
    out->write(head);
    std::string line;
    for (int i = 0; i < kMapTiles * kMapTiles; ++i) {
      line = std::to_string(i);
      // Appended piece by piece: GCC 12 warns falsely about "\t" + std::to_string(...).
      for (int e = 0; e < 16; ++e) line.append(1, '\t').append(std::to_string((i * 7 + e * 13) % 60));
      for (int h = 0; h < 16; ++h) line.append(1, '\t').append(std::to_string((i / kMapTiles + h) % 120));
      line += "\r\n";
      out->write(line);
    }
    out->write(std::string("#\r\n"));
    out->replace();
    std::atexit([] {
      unlink(kMapInput.c_str());
      unlink(kMapOutput.c_str());
    });
    return std::string(kMapInput);
  }();
  return path;
}

// The yardstick: the file read line by line, as every engine must at least, and as the map data engines
// read it: one reader on the opened input, whose line end it detects, and one string taking each line in
// turn. A reader and a string made anew for each line would add costs to the yardstick that no engine has.
inline void PlainRead(benchmark::State& state) {
  FileItem file(benchMapFile());
  for (auto _ : state) {
    auto in = file.openForReading();
    LineReader reader(*in, gmDetermineFileDelimiter(*in));
    std::string line;
    size_t bytes = 0;
    while (reader.next(line)) bytes += line.size();
    benchmark::DoNotOptimize(bytes);
  }
}

// The bench map as the map window's check leaves it.
inline MapWindowState checkedBenchMap() {
  MapWindowState window;
  window.InputFileName = benchMapFile();
  window.ValidFileSelected = true;
  return window;
}

// Runs `run(ctx, window)` on the checked bench map once per iteration, its save dialog answered with
// kMapOutput. The output of the last iteration is removed first, out of the timing, so each run writes
// a new file like the yardstick, which writes none: a run that replaces a file also waits for the disk
// to take it (bench_binarystream prints that cost on its own), whatever the engine does.
template <typename Run>
void runOnBenchMap(benchmark::State& state, ScriptedContext& ctx, MapWindowState& window, Run run) {
  for (auto _ : state) {
    state.PauseTiming();
    unlink(kMapOutput.c_str());
    state.ResumeTiming();
    ScopedScriptedDialogs dialogs;
    dialogs.answer(kMapOutput);
    run(ctx, window);
  }
}

}  // namespace wendrake::bench
