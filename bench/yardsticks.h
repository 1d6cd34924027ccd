// Yardsticks that benchmarks measure their engines against in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake::bench {

// Counts the bytes of `file` as processed by every iteration.
inline void setBytesProcessed(benchmark::State& state, const std::string& file) {
  state.SetBytesProcessed(int64_t(state.iterations()) * FileItem(file).length());
}

// The bytes of `input` read and written to a file of the kind `kind` at `output`, in pieces of
// 1 MiB, large enough for the file layer to move them straight between the file and memory.
inline void bulkCopy(const std::string& input, const std::string& output, const std::string& kind,
                     std::vector<uint8_t>& buf) {
  auto in = BinaryStream::openForReading(input);
  auto out = FileItem(output).createBinaryFile(kind);
  while (size_t n = in->read(buf.data(), buf.size())) out->write(buf.data(), n);
  out->replace();
}

// One bulk copy per iteration. From the second iteration on it replaces its own last output, as the
// engines measured against it do.
inline void bulkReadWrite(benchmark::State& state, const std::string& input, const std::string& output,
                          const std::string& kind) {
  std::vector<uint8_t> buf(1 << 20);
  for (auto _ : state) bulkCopy(input, output, kind, buf);
  setBytesProcessed(state, input);
}

// The yardstick of a round trip through two conversions: the bytes of `input` copied in bulk to
// `there`, and those copied back to `back`, each as bulkReadWrite copies them.
inline void bulkRoundTrip(benchmark::State& state, const std::string& input, const std::string& there,
                          const std::string& back, const std::string& kind) {
  std::vector<uint8_t> buf(1 << 20);
  for (auto _ : state) {
    bulkCopy(input, there, kind, buf);
    bulkCopy(there, back, kind, buf);
  }
  setBytesProcessed(state, input);
}

// Whether two files hold the same bytes: a round trip's check.
inline bool sameFileBytes(const std::string& a, const std::string& b) {
  auto x = BinaryStream::openForReading(a);
  auto y = BinaryStream::openForReading(b);
  if (!x || !y || x->length() != y->length()) return false;
  std::vector<char> bx(1 << 20), by(1 << 20);
  while (size_t n = x->read(bx.data(), bx.size())) {
    if (y->read(by.data(), n) != n || std::memcmp(bx.data(), by.data(), n) != 0) return false;
  }
  return true;
}

// Runs `run(ctx, dialogs)` once per iteration, with dialogs it answers itself, counting the bytes
// of `file` as processed; a message the engines showed fails the benchmark. The `freshOutputs` are
// removed before each iteration, out of the timing, so the run writes them as new files: an output
// that replaces a file also waits for the disk (bench_binarystream prints that cost on its own).
template <typename Run>
void runWithDialogs(benchmark::State& state, const std::string& file, Run run,
                    const std::vector<std::string>& freshOutputs = {}) {
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  for (auto _ : state) {
    if (!freshOutputs.empty()) {
      state.PauseTiming();
      for (const std::string& output : freshOutputs) FileItem(output).remove();
      state.ResumeTiming();
    }
    run(ctx, dialogs);
  }
  if (!dialogs.messages.empty()) state.SkipWithError(dialogs.messages.front().c_str());
  setBytesProcessed(state, file);
}

}  // namespace wendrake::bench
