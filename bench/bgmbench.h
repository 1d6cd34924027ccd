// The 7,200 x 7,200 CC3+ background map (104 MB) the background map benchmarks run on, the
// yardstick they are measured against (its bytes read and written in bulk through the file layer),
// and the loop that runs an engine on it with scripted answers.
#pragma once

#include "benchfiles.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bigmap.h"
#include "platform/io/enginecontext.h"
#include "yardsticks.h"

namespace wendrake::bench {

inline constexpr int32_t kSide = kBigMapSide;

inline const std::string kInputPath = benchFile("bgmap.bgm");
inline const std::string kOutputPath = benchFile("bgmap-out");

inline const std::string& outputFile() { return kOutputPath; }

inline const std::string& inputFile() {
  static const bool made = [] {
    writeBigMap(kInputPath, raster::Form::CC3Plus);
    removeAtExit({kInputPath, kOutputPath});
    return true;
  }();
  (void)made;
  return kInputPath;
}

inline void setBytes(benchmark::State& state) { setBytesProcessed(state, inputFile()); }

// The yardstick: the file's bytes read and written in bulk through the file layer.
inline void BulkReadWrite(benchmark::State& state) { bulkReadWrite(state, inputFile(), outputFile(), "special/BGM"); }

// Runs an engine once per iteration; its dialogs get `inputs` input files and then the output.
template <typename Run>
void runEngine(benchmark::State& state, int inputs, Run run) {
  inputFile();
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  for (auto _ : state) {
    for (int i = 0; i < inputs; ++i) dialogs.answer(inputFile());
    dialogs.answer(outputFile());
    run(ctx);
  }
  if (!dialogs.messages.empty()) state.SkipWithError(dialogs.messages.front().c_str());
  setBytes(state);
}

}  // namespace wendrake::bench
