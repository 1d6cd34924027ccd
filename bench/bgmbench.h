// The 7,200 x 7,200 CC3+ background map (104 MB) the background map benchmarks run on, the
// yardstick they are measured against (its bytes read and written in bulk through the file layer),
// and the loop that runs an engine on it with scripted answers.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mapimages/rasterimage.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake::bench {

inline constexpr int32_t kSide = 7200;

// Names of this process's own, so that benchmarks run side by side do not share files. Made before
// main, so that they outlive the clean-up that removes the files at exit.
inline const std::string kInputPath = "/tmp/wendrake-bench-" + std::to_string(getpid()) + ".bgm";
inline const std::string kOutputPath = "/tmp/wendrake-bench-" + std::to_string(getpid()) + "-out";

inline const std::string& outputFile() { return kOutputPath; }

inline const std::string& inputFile() {
  static const bool made = [] {
    auto out = BinaryStream::createOutput(kInputPath, "", "");
    raster::writeHeader(*out, raster::Member::BackgroundMap, raster::Form::CC3Plus, kSide, kSide);
    // One patterned row, shifted by a row-dependent offset each time: different rows, cheaply made.
    std::vector<uint16_t> pattern(2 * kSide);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint16_t(i * 2654435761u >> 7);
    for (int32_t y = 0; y < kSide; ++y) out->write(pattern.data() + (y * 37) % kSide, size_t(kSide) * 2);
    out->commit();
    std::atexit([] {
      unlink(kInputPath.c_str());
      unlink(kOutputPath.c_str());
    });
    return true;
  }();
  (void)made;
  return kInputPath;
}

inline void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * FileItem(inputFile()).length());
}

// The yardstick: the file's bytes read and written in pieces of 1 MiB, large enough for the file
// layer to move them straight between the file and memory.
inline void BulkReadWrite(benchmark::State& state) {
  std::vector<uint8_t> buf(1 << 20);
  for (auto _ : state) {
    auto in = BinaryStream::openForReading(inputFile());
    auto out = FileItem(outputFile()).createBinaryFile("special/BGM");
    while (size_t n = in->read(buf.data(), buf.size())) out->write(buf.data(), n);
    out->commit();
  }
  setBytes(state);
}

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
