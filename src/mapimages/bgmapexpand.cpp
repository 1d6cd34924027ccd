#include "mapimages/bgmapexpand.h"

#include <algorithm>
#include <limits>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace {
using raster::Member;

constexpr const char* kBar = "ProgressBarExpand";
constexpr const char* kTooLarge = "the expanded picture would be too large for a background map.";
constexpr const char* kNoPixels = "the background graphics file holds no pixels: its width or height is 0.";
}  // namespace

void BGMapExpand(EngineContext& ctx, int32_t inKind, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                 int32_t bottom) {
  const std::string phrase = "expanding";
  auto inItem = bgmap::chooseBackgroundMap(ctx, inKind, phrase);
  if (!inItem) return;

  // Every refusal below needs only the input: it comes before the output is named.
  raster::Header header;
  auto in = bgmap::openBackgroundMap(ctx, *inItem, header, bgmap::kNotBackgroundMap);
  if (!in) return;
  raster::readDimensions(*in, header);
  // Checked before anything is sized by them: a short or misdetected file (a CC3+ picture of 256
  // pixels reads as the CC2 form) would otherwise run through rows its file does not hold.
  if (!raster::pixelsPresent(header, Member::BackgroundMap, in->length())) {
    ctx.message(bgmap::inputTooShortMessage(*inItem));
    return;
  }
  // Without pixels, nothing in the file bears out the other side, yet it would size every row or
  // count every row of the output: a file of a few bytes would make one of gigabytes.
  if ((header.width == 0) != (header.height == 0)) {
    ctx.message(kNoPixels);
    return;
  }
  const int64_t l = std::max(0, left), r = std::max(0, right), t = std::max(0, top), b = std::max(0, bottom);
  const int64_t width = l + header.width + r;
  const int64_t height = t + header.height + b;
  if (width > std::numeric_limits<int32_t>::max() || height > std::numeric_limits<int32_t>::max()) {
    ctx.message(kTooLarge);
    return;
  }
  const raster::Form outForm = outFormat == -1 ? header.form : raster::formOfCode(outFormat);
  // The input's rows are held one block at a time, and a row of a very wide picture is held whole.
  bgmap::RowBlocks rows(*in, raster::kHeaderSize, header.width, header.height, header.form != outForm);
  if (!rows.memoryFree(ctx, bgmap::kOutOfMemory, *inItem)) return;
  auto outItem = bgmap::chooseResult(ctx, *inItem, outFormat, "Background", phrase,
                                     bgmap::suggestResultName(inItem->name(), "EXPANDED"));
  if (!outItem) return;
  if (!rows.takeMemory(ctx, bgmap::kOutOfMemory, *inItem)) return;

  auto out = createOutput(ctx, *outItem, raster::fileKindOf(Member::BackgroundMap, outForm), {in.get()});
  if (!out) return;
  raster::writeHeader(*out, Member::BackgroundMap, outForm, static_cast<int32_t>(width),
                      static_cast<int32_t>(height));

  const int64_t B = raster::kBytesPerPixel;
  int64_t row = 0;
  bgmap::showProgress(ctx, height, kBar);
  auto zeroRows = [&](int64_t count) {
    for (int64_t i = 0; i < count && width > 0; ++i) {
      bgmap::stepProgress(ctx, row++, kBar);
      out->writeZeros(width * B);
    }
  };
  zeroRows(t);
  // Rows without pixels write nothing, however many the header declares.
  while (width > 0 && rows.next()) {
    for (int64_t i = 0; i < rows.count(); ++i) {
      bgmap::stepProgress(ctx, row++, kBar);
      out->writeZeros(l * B);
      out->write(rows.row(i), static_cast<size_t>(header.width * B));
      out->writeZeros(r * B);
    }
  }
  if (rows.shortRead()) {
    // The file shrank while it was read: give the output up rather than leave it short.
    bgmap::hideProgress(ctx, kBar);
    ctx.message(bgmap::inputTooShortMessage(*inItem));
    return;
  }
  zeroRows(b);
  bgmap::hideProgress(ctx, kBar);
  finishOutput(ctx, *out);
}

}  // namespace wendrake
