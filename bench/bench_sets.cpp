// A CC2 roof file of 1,400 roofs of 40 x 40 pixels split into a TGA set of 2,800 images on the disk:
// into an empty folder, and over the set the run before wrote. A set's files are flushed in batches,
// so a set that replaces an earlier one pays a few flushes, not one per image. The folder lies beside
// the build, on the disk: on a memory file system a flush costs nothing, and the difference would not
// show.
//
// A set over an earlier set also frees the earlier images. On a disk that does not trim freed blocks
// at once, that costs little, and the set over an earlier set must take at most twice a new set. On a
// disk mounted with `discard`, each freed image is trimmed, which the flushes wait for and no flush
// strategy avoids: what deleting the earlier set costs there (its 2,800 images removed and the disk
// flushed) is measured in the same run, and the bound is twice a new set plus that deletion. The run
// says which disk it measured.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchfiles.h"
#include "bigmap.h"
#include "cc2graphics/rooftga.h"
#include "common/filetypes.h"
#include "platform/io/enginecontext.h"
#include "platform/io/outputfile.h"
#include "ratio.h"
#include "yardsticks.h"
#include "roofs/rooffile.h"

using namespace wendrake;

namespace {
constexpr int32_t kRoofs = 1400;
constexpr int32_t kSide = 40;
const std::string kInput = bench::benchFile("set-roofs");
const std::string kSet = bench::diskFolder() + "/set";

void writeRoofs() {
  auto out = OutputFile::create(kInput, "", "");
  roof::writeHeader(*out, roof::Form::CC2, roof::kRoofTag, kRoofs, {0, 0});
  roof::ImagePlacement images(roof::Form::CC2, kRoofs);
  for (int32_t i = 0; i < kRoofs; ++i) {
    roof::Entry e;
    e.x1 = (i % 40) * kSide;
    e.y1 = (i / 40) * kSide;
    e.x2 = e.x1 + kSide;
    e.y2 = e.y1 + kSide;
    e.offset1 = int32_t(images.take(e.imageBytes()));
    e.offset2 = int32_t(images.take(e.imageBytes()));
    roof::writeEntry(*out, roof::Form::CC2, e);
  }
  std::vector<uint16_t> image(size_t(kSide) * kSide);
  for (size_t p = 0; p < image.size(); ++p) image[p] = uint16_t(p * 31);
  for (int32_t i = 0; i < 2 * kRoofs; ++i) out->write(image.data(), image.size() * 2);
  out->replace();
}

const std::string& inputFile() {
  static const std::string& path = [] {
    writeRoofs();
    bench::removeAtExit({kInput});
    std::atexit([] { std::filesystem::remove_all(kSet); });
    return kInput;
  }();
  return path;
}

void emptySet() {
  std::filesystem::remove_all(kSet);
  std::filesystem::create_directories(kSet);
}

void splitInto(ScriptedContext& ctx, ScriptedDialogs& dialogs) {
  dialogs.answer(inputFile());
  dialogs.answer(kSet);
  RoofToTGA(ctx, "ROOF", false, "Roof", true);
}

void setBytes(benchmark::State& state) { bench::setBytesProcessed(state, inputFile()); }

void finishRun(benchmark::State& state, const ScriptedDialogs& dialogs) {
  if (!dialogs.messages.empty()) state.SkipWithError(dialogs.messages.front().c_str());
  if (FileItem(kSet).count() != 2 * kRoofs) state.SkipWithError("the set does not hold every image");
  setBytes(state);
}

// The reference: each run writes into an empty folder.
void NewSet(benchmark::State& state) {
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  inputFile();
  for (auto _ : state) {
    state.PauseTiming();
    emptySet();
    state.ResumeTiming();
    splitInto(ctx, dialogs);
  }
  finishRun(state, dialogs);
}

// Each run replaces every image the run before wrote.
void OverEarlierSet(benchmark::State& state) {
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  emptySet();
  splitInto(ctx, dialogs);
  for (auto _ : state) splitInto(ctx, dialogs);
  finishRun(state, dialogs);
}

// What freeing the earlier set costs on this disk: its images removed and the disk flushed, as a set
// over it frees them.
void DeleteEarlierSet(benchmark::State& state) {
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  for (auto _ : state) {
    state.PauseTiming();
    emptySet();
    splitInto(ctx, dialogs);
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::directory_iterator(kSet)) images.push_back(entry.path());
    state.ResumeTiming();
    for (const std::string& image : images) ::unlink(image.c_str());
    const int folder = ::open(kSet.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || syncfs(folder) != 0) state.SkipWithError("cannot flush the set's disk");
    if (folder >= 0) ::close(folder);
  }
  if (!dialogs.messages.empty()) state.SkipWithError(dialogs.messages.front().c_str());
}

BENCHMARK(NewSet)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(OverEarlierSet)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(DeleteEarlierSet)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  const bench::Disk disk = bench::diskOf(kSet);
  // Without discard, the bound of 2 to a new set; with it, that ratio is printed only, and the bound
  // below holds.
  return bench::runAndReportRatios(
      argc, argv, "NewSet", {{"OverEarlierSet", disk.discard ? 0.0 : 2.0}, {"DeleteEarlierSet", 0.0}},
      [&](const std::map<std::string, double>& seconds) {
        auto find = [&](const std::string& prefix) {
          for (const auto& [name, s] : seconds)
            if (name.rfind(prefix, 0) == 0) return s;
          return 0.0;
        };
        const double fresh = find("NewSet"), over = find("OverEarlierSet"), deletion = find("DeleteEarlierSet");
        if (fresh <= 0 || over <= 0 || deletion <= 0) return;
        const double bound = 2 * fresh + deletion;
        std::printf("%-50s %10.3f ms  bound 2 x NewSet + DeleteEarlierSet = %.3f ms: %s\n", "OverEarlierSet",
                    over * 1e3, bound * 1e3, over <= bound ? "within" : "OVER");
        std::printf("on the disk %s, the folder %s\n", disk.text().c_str(), kSet.c_str());
      });
}
