// A 200 MB text file with CR line ends converted to CR LF line ends in place, against reading and
// writing the same bytes in bulk through the file layer.
#include "benchfiles.h"
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/fileitem.h"
#include "ratio.h"
#include "utilities/eolconvert.h"

using namespace wendrake;

namespace {
constexpr size_t kSize = 200u * 1000 * 1000;
const std::string kInput = bench::benchFile("eol-cr");
const std::string kWork = bench::benchFile("eol-work");
const std::string kOutput = bench::benchFile("eol-out");

// Tab-separated lines of 20 to 120 bytes, as in the game's data files, repeated to the size.
const std::string& inputFile() {
  static const std::string& path = [] {
    std::string block;
    for (int line = 0; block.size() < (1u << 20); ++line) {
      block += "Soldier ";
      block += std::to_string(line);
      for (int field = 0; field < 2 + line % 15; ++field) {
        block += '\t';
        block += std::to_string(line * 7 + field);
      }
      block += '\r';
    }
    auto out = FileItem(kInput).createBinaryFile("");
    for (size_t done = 0; done < kSize; done += block.size())
      out->write(block.data(), std::min(block.size(), kSize - done));
    out->replace();
    std::atexit([] {
      unlink(kInput.c_str());
      unlink(kWork.c_str());
      unlink(kOutput.c_str());
    });
    return kInput;
  }();
  return path;
}

// The reference: the file's bytes read and written in pieces of 1 MiB, large enough for the file
// layer to move them straight between the file and memory.
void BulkReadWrite(benchmark::State& state) {
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    auto in = BinaryStream::openForReading(inputFile());
    auto out = FileItem(kOutput).createBinaryFile("");
    while (size_t n = in->read(buf.data(), buf.size())) out->write(buf.data(), n);
    out->replace();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileItem(inputFile()).length());
}

void ConvertCRtoCRLF(benchmark::State& state) {
  const FileItem work(kWork);
  for (auto _ : state) {
    // A fresh CR file each time: the conversion replaces the work file's name, never the input.
    state.PauseTiming();
    unlink(kWork.c_str());
    if (link(inputFile().c_str(), kWork.c_str()) != 0) state.SkipWithError("cannot link the input");
    state.ResumeTiming();
    if (!ConvertTextFile(&work, 3).converted) state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileItem(inputFile()).length());
}

BENCHMARK(BulkReadWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(ConvertCRtoCRLF)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  return bench::runAndReportRatios(argc, argv, "BulkReadWrite", {{"ConvertCRtoCRLF", 2.0}});
}
