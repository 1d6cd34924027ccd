// A CC3+ roof file of 1,500 roofs of 200 x 200 pixels (240 MB), each roof a diamond in its box with
// transparent corners, cropped and converted to the CC2 form with the background fill from its
// companion background map, against reading and writing the same bytes in bulk through the file
// layer. The roofs lie in map order, row by row; the same roofs in no order show what the fill
// costs when neighbouring roofs cannot share the background rows they read.
#include "benchfiles.h"
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/filetypes.h"
#include "mapimages/rasterimage.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"
#include "ratio.h"
#include "yardsticks.h"
#include "roofs/roofconvertshrink.h"
#include "roofs/rooffile.h"

using namespace wendrake;

namespace {
constexpr int32_t kRoofs = 1500;
constexpr int32_t kSide = 200;
constexpr int32_t kColumns = 40;  // roofs per row of the map, 150 pixels apart (they overlap)
constexpr int32_t kSpacing = 150;
constexpr int32_t kMapWidth = kColumns * kSpacing + kSide;
constexpr int32_t kMapHeight = (kRoofs / kColumns + 1) * kSpacing + kSide;
const std::string kInput = bench::benchFile("roofs.rfm");
const std::string kBackground = bench::benchFile("roofs.bgm");
const std::string kShuffled = bench::benchFile("roofs-shuffled.rfm");
const std::string kShuffledBackground = bench::benchFile("roofs-shuffled.bgm");
const std::string kOutput = bench::benchFile("roofs-out");

void writeBackground(const std::string& path) {
  auto out = OutputFile::create(path, "", "");
  raster::writeHeader(*out, raster::Member::BackgroundMap, raster::Form::CC3Plus, kMapWidth, kMapHeight);
  std::vector<uint16_t> row(kMapWidth);
  for (int32_t y = 0; y < kMapHeight; ++y) {
    for (int32_t x = 0; x < kMapWidth; ++x) row[size_t(x)] = uint16_t(x * 7 + y * 311);
    out->write(row.data(), row.size() * 2);
  }
  out->replace();
}

void writeRoofs(const std::string& path, bool shuffled) {
  auto out = OutputFile::create(path, "", "");
  roof::writeHeader(*out, roof::Form::CC3Plus, roof::kCC3RoofTag, kRoofs, {0, 0});
  roof::ImagePlacement images(roof::Form::CC3Plus, kRoofs);
  for (int32_t i = 0; i < kRoofs; ++i) {
    roof::Entry e;
    e.imageCount = 2;
    const int32_t place = shuffled ? int32_t(int64_t{i} * 7919 % kRoofs) : i;
    e.x1 = 20 + (place % kColumns) * kSpacing;
    e.y1 = 20 + (place / kColumns) * kSpacing;
    e.x2 = e.x1 + kSide;
    e.y2 = e.y1 + kSide;
    e.stride = kSide * 2;
    e.vertexCount = 4;
    e.vertices = {};
    e.vertices[0] = {e.x1 + kSide / 2, e.y1};
    e.vertices[1] = {e.x2, e.y1 + kSide / 2};
    e.vertices[2] = {e.x1 + kSide / 2, e.y2};
    e.vertices[3] = {e.x1, e.y1 + kSide / 2};
    e.markUnusedSlots();
    e.offset1 = int32_t(images.take(e.imageBytes()));
    e.offset2 = int32_t(images.take(e.imageBytes()));
    roof::writeEntry(*out, roof::Form::CC3Plus, e);
  }
  // The same two images for every roof: a diamond, transparent around it.
  std::vector<uint16_t> image(size_t(kSide) * kSide);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      bool outside = std::abs(2 * x - kSide + 1) + std::abs(2 * y - kSide + 1) > kSide;
      image[size_t(y * kSide + x)] = outside ? roof::kTransparentPixel : uint16_t(x * 31 + y);
    }
  for (int32_t i = 0; i < 2 * kRoofs; ++i) out->write(image.data(), image.size() * 2);
  out->replace();
}

const std::string& inputFile() {
  static const std::string& path = [] {
    writeBackground(kBackground);
    writeRoofs(kInput, false);
    std::atexit([] {
      for (const auto* p : {&kInput, &kBackground, &kShuffled, &kShuffledBackground, &kOutput}) unlink(p->c_str());
    });
    return kInput;
  }();
  return path;
}

const std::string& shuffledFile() {
  static const std::string& path = [] {
    inputFile();
    writeBackground(kShuffledBackground);
    writeRoofs(kShuffled, true);
    return kShuffled;
  }();
  return path;
}

void setBytes(benchmark::State& state) { bench::setBytesProcessed(state, inputFile()); }

// The reference: the input's bytes read and written in bulk.
void BulkReadWrite(benchmark::State& state) { bench::bulkReadWrite(state, inputFile(), kOutput, "special/CC2RFM"); }

// Cropped by 100 pixels on every side: the roofs at the edges are cut, all the others change form,
// so every kept roof is filled from the background map.
void cropToCC2(benchmark::State& state, const std::string& input) {
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  for (auto _ : state) {
    dialogs.answer(input);
    dialogs.answer(kOutput);
    RoofConvertShrink(ctx, "ROOF", -1, 2, 100, kMapWidth - 101, 100, kMapHeight - 101);
  }
  if (!dialogs.messages.empty()) state.SkipWithError(dialogs.messages.front().c_str());
  setBytes(state);
}

void CropToCC2WithFill(benchmark::State& state) { cropToCC2(state, inputFile()); }
void CropToCC2WithFillShuffled(benchmark::State& state) { cropToCC2(state, shuffledFile()); }

BENCHMARK(BulkReadWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(CropToCC2WithFill)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
BENCHMARK(CropToCC2WithFillShuffled)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
}  // namespace

int main(int argc, char** argv) {
  FileTypes::_Initialize();
  return bench::runAndReportRatios(argc, argv, "BulkReadWrite",
                                   {{"CropToCC2WithFill", 3.0}, {"CropToCC2WithFillShuffled", 0}});
}
