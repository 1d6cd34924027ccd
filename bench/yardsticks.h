// Yardsticks that benchmarks measure their engines against in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"
#include "platform/io/fileitem.h"

namespace wendrake::bench {

// Counts the bytes of `file` as processed by every iteration.
inline void setBytesProcessed(benchmark::State& state, const std::string& file) {
  state.SetBytesProcessed(int64_t(state.iterations()) * FileItem(file).length());
}

// The bytes of `input` read and written to a new file of the kind `kind` at `output`, in pieces of
// 1 MiB, large enough for the file layer to move them straight between the file and memory.
inline void bulkReadWrite(benchmark::State& state, const std::string& input, const std::string& output,
                          const std::string& kind) {
  std::vector<uint8_t> buf(1 << 20);
  for (auto _ : state) {
    auto in = BinaryStream::openForReading(input);
    auto out = FileItem(output).createBinaryFile(kind);
    while (size_t n = in->read(buf.data(), buf.size())) out->write(buf.data(), n);
    out->commit();
  }
  setBytesProcessed(state, input);
}

}  // namespace wendrake::bench
