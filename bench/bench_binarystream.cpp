// Reading a 256 MiB file as 16-bit values one at a time against one bulk read of the same file:
// the stream must never be the reason a converter is slow. And what an output costs on the disk,
// where it is flushed before it takes its name, as a new file and over an existing one.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"
#include "platform/io/outputfile.h"
#include "benchfiles.h"
#include "ratio.h"

using wendrake::BinaryStream;
using wendrake::OutputFile;

namespace {
constexpr size_t kSize = 256u << 20;

const std::string& streamFile() {
  static std::string path = [] {
    std::string p = wendrake::bench::benchFile("stream.bin");
    auto out = OutputFile::create(p, "", "");
    std::vector<uint8_t> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 131 + 7);
    for (size_t done = 0; done < kSize; done += chunk.size()) out->write(chunk.data(), chunk.size());
    out->replace();
    std::atexit([] { unlink(wendrake::bench::benchFile("stream.bin").c_str()); });
    return p;
  }();
  return path;
}

void BulkRead(benchmark::State& state) {
  std::vector<uint8_t> buf(kSize);
  // One read before the timing: the first into fresh memory costs the system's page work several
  // times over the read itself, and where a repetition has time for only that one, the reference
  // would measure the pages instead of the stream.
  BinaryStream::openForReading(streamFile())->read(buf.data(), buf.size());
  for (auto _ : state) {
    auto in = BinaryStream::openForReading(streamFile());
    benchmark::DoNotOptimize(in->read(buf.data(), buf.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void ValueByValue16(benchmark::State& state) {
  for (auto _ : state) {
    auto stream = BinaryStream::openForReading(streamFile());
    BinaryStream& in = *stream;
    uint32_t sum = 0;
    for (size_t i = 0; i < kSize / 2; ++i) sum += in.readUInt16();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

// 64 MiB written as an output, as the engines write theirs, on the disk beside the build: the flush
// is what is measured.
constexpr size_t kOutputSize = 64u << 20;
const std::string kOutput = wendrake::bench::diskFolder() + "/stream-out.bin";

void writeOutput() {
  static const std::vector<uint8_t> chunk(1 << 20, 0x5A);
  auto out = OutputFile::create(kOutput, "", "");
  for (size_t done = 0; done < kOutputSize; done += chunk.size()) out->write(chunk.data(), chunk.size());
  out->replace();
}

void OutputNewFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    unlink(kOutput.c_str());
    state.ResumeTiming();
    writeOutput();
  }
  unlink(kOutput.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * kOutputSize);
}

void OutputReplacingAFile(benchmark::State& state) {
  writeOutput();
  for (auto _ : state) writeOutput();
  unlink(kOutput.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * kOutputSize);
}

BENCHMARK(OutputNewFile)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(OutputReplacingAFile)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BulkRead)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(ValueByValue16)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  return wendrake::bench::runAndReportRatios(
      argc, argv, "BulkRead", {{"ValueByValue16", 4.0}}, [](const std::map<std::string, double>& seconds) {
        const auto fresh = seconds.find("OutputNewFile"), replacing = seconds.find("OutputReplacingAFile");
        if (fresh == seconds.end() || replacing == seconds.end()) return;
        std::printf("a flushed 64 MiB output on the disk: new file %.3f ms, replacing a file %.3f ms\n",
                    fresh->second * 1e3, replacing->second * 1e3);
      });
}
