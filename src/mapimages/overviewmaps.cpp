#include "mapimages/overviewmaps.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace {
using raster::Member;

constexpr const char* kNotBackgroundMap =
    "no valid background graphics file found (MAPI header missing). YOU MUST SELECT A BGM-FILE for input, not a "
    "MMM/OVM-file !";

// Output columns are made in chunks whose input span stays near this many words.
constexpr int64_t kChunkWords = 256 * 1024;

std::optional<Member> memberOfKind(const std::string& kind) {
  if (kind == "OV") return Member::OverviewMap;
  if (kind == "MM") return Member::MiniMap;
  return std::nullopt;
}

// The channels of four pixel words averaged, the remainder dropped; the attribute bit is not used
// and stays clear.
uint16_t average(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  auto channel = [&](int shift) {
    unsigned sum = ((a >> shift) & raster::kChannelMask) + ((b >> shift) & raster::kChannelMask) +
                   ((c >> shift) & raster::kChannelMask) + ((d >> shift) & raster::kChannelMask);
    return static_cast<uint16_t>((sum / 4) << shift);
  };
  return channel(raster::kRedShift) | channel(raster::kGreenShift) | channel(raster::kBlueShift);
}

struct RowPass {
  BinaryStream& in;
  BinaryStream& out;
  const raster::Header& header;
  const bgmap::Range& range;
  Downscale scale;
  bool swapIn;
  bool swapOut;
  std::vector<uint16_t> span;
  std::vector<uint16_t> made;

  // Writes the output row of the sampled input row y. The averaging window of a sampled pixel is
  // the four words that end at it in the file's order, so near the left edge it reaches into the
  // end of the row above; before the picture's first word it repeats that word. False when the
  // input ends before the words it needs.
  bool sampleRow(int64_t y) {
    const int64_t s = scale.step;
    const int64_t rowStart = y * header.width + range.left;  // word index of the range's first pixel
    const int64_t perChunk = std::max<int64_t>(1, kChunkWords / s);
    for (int64_t j0 = 0; j0 < scale.width; j0 += perChunk) {
      const int64_t j1 = std::min(scale.width, j0 + perChunk);
      const int64_t first = rowStart + (j0 + 1) * s - 1;  // word index of the chunk's first sampled pixel
      const int64_t last = rowStart + j1 * s - 1;
      const int64_t from = std::max<int64_t>(0, first - 3);
      const size_t words = static_cast<size_t>(last - from + 1);
      span.resize(words);
      in.setPosition(raster::kHeaderSize + from * raster::kBytesPerPixel);
      if (in.read(span.data(), words * 2) != words * 2) return false;
      if (swapIn) raster::swapPixelBytes(span.data(), words);
      made.resize(static_cast<size_t>(j1 - j0));
      for (int64_t j = j0; j < j1; ++j) {
        const int64_t i = rowStart + (j + 1) * s - 1 - from;
        // Only a window that starts before the picture's first word (from is then 0) is clamped.
        auto word = [&](int64_t back) { return span[static_cast<size_t>(std::max<int64_t>(i - back, 0))]; };
        made[static_cast<size_t>(j - j0)] = average(word(3), word(2), word(1), word(0));
      }
      if (swapOut) raster::swapPixelBytes(made.data(), made.size());
      out.write(made.data(), made.size() * 2);
    }
    return true;
  }
};
}  // namespace

Downscale downscaleFor(int64_t rangeWidth, int64_t rangeHeight, int32_t target) {
  // A range shorter than the target on both sides is taken as it is, scaled by 1.
  int64_t step = target > 0 ? std::max(rangeWidth, rangeHeight) / target : 1;
  step = std::max<int64_t>(step, 1);
  return {step, rangeWidth / step, rangeHeight / step};
}

void MMMapOVMapGenerateFromBGMap(EngineContext& ctx, const std::string& kind, int32_t inKind, int32_t outFormat,
                                 int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t target) {
  const bgmap::Range passed{left, right, top, bottom};
  const std::string phrase = passed.noCrop() && outFormat != -1
                                 ? kind + "Map making in CC" + std::to_string(outFormat) + "-format"
                                 : kind + "Map generating";

  auto inItem = bgmap::chooseBackgroundMap(ctx, inKind, phrase);
  if (!inItem) return;
  raster::Header header;
  auto in = bgmap::openBackgroundMap(ctx, *inItem, header, kNotBackgroundMap);
  if (!in) return;

  // The picture and the range are checked before the output is named.
  bgmap::Range range = passed;
  if (!bgmap::readPictureAndRange(ctx, *inItem, *in, header, range)) return;

  const int32_t outputForm = outFormat == -1 ? raster::codeOfForm(header.form) : outFormat;
  auto outItem = bgmap::chooseResult(ctx, *inItem, outFormat, kind + "Map", phrase,
                                     bgmap::suggestName(inItem->name(), "." + kind + "M",
                                                        outputForm == 2 ? kind + "Map000-" : "", passed,
                                                        outputForm == 3));
  if (!outItem) return;
  const auto member = memberOfKind(kind);
  if (!member) {
    ctx.message(cannotCreateMessage(*outItem, FileProblem::Other));
    return;
  }
  const raster::Form outForm = raster::formOfCode(outputForm);
  auto out = createOutput(ctx, *outItem, raster::fileKindOf(*member, outForm), {in.get()});
  if (!out) return;

  const Downscale scale = downscaleFor(range.width(), range.height(), target);
  raster::writeHeader(*out, *member, outForm, static_cast<int32_t>(scale.width), static_cast<int32_t>(scale.height));

  RowPass pass{*in, *out, header, range, scale, raster::differsFromHost(header.form),
               raster::differsFromHost(outForm), {}, {}};
  bool ok = true;
  bgmap::showProgress(ctx, header.height);
  for (int64_t y = 0; y < header.height && ok; ++y) {
    bgmap::stepProgress(ctx, y);
    // The sampled rows are the last rows of whole blocks of `step` rows; a remainder is dropped.
    if (y < range.top || y > range.bottom || (y - range.top + 1) % scale.step != 0) continue;
    ok = pass.sampleRow(y);
  }
  bgmap::hideProgress(ctx);
  if (!ok) {
    // The file shrank while it was read: give the output up rather than leave it short.
    ctx.message(bgmap::inputTooShortMessage(*inItem));
    return;
  }
  finishOutput(ctx, *out);
}

}  // namespace wendrake
