#include "mapimages/bgmapjoin.h"

#include <algorithm>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace {
using raster::Member;

constexpr const char* kBar = "ProgressBarJoin";
constexpr const char* kEmptyInputs = "empty input file(s).";
constexpr const char* kEndAfterFirstHeader = "unexpected end after header of first file.";
constexpr const char* kEndAfterSecondHeader = "unexpected end after header of second file.";
constexpr const char* kFirstTooShort = "first file too short for the width and height in its header.";
constexpr const char* kSecondTooShort = "second file too short for the width and height in its header.";
}  // namespace

void BGMapJoin(EngineContext& ctx, int32_t left, int32_t top) {
  const std::string phrase = "joining";
  auto baseItem = bgmap::chooseBackgroundMap(ctx, "Select first Background-Graphics-File for ", "CC", phrase);
  if (!baseItem) return;
  // Every refusal below needs only the inputs: the first map's come before the second is asked
  // for, the second's before the output is named.
  auto base = openInputFile(ctx, *baseItem);
  if (!base) return;
  if (base->eof()) {
    ctx.message(bgmap::namingRefusal(kEmptyInputs, *baseItem, bgmap::kIsEmpty));
    return;
  }
  raster::Header bh, ph;
  if (raster::readBackgroundMapStart(*base, bh) == raster::StartStatus::NotBackgroundMap) {
    ctx.message(bgmap::kNotBackgroundMap);
    return;
  }
  raster::readDimensions(*base, bh);
  if (base->eof()) {
    ctx.message(bgmap::namingRefusal(kEndAfterFirstHeader, *baseItem, bgmap::endsAfterReason(base->length())));
    return;
  }
  // Both pictures must hold the rows their headers declare before those sizes drive the row loop.
  if (!raster::pixelsPresent(bh, Member::BackgroundMap, base->length())) {
    ctx.message(bgmap::namingRefusal(kFirstTooShort, *baseItem, bgmap::pictureTooShortReason(bh, base->length())));
    return;
  }
  // The output is built in the base map's rows, held one block at a time; a row of a very wide map
  // is held whole.
  bgmap::RowBlocks rows(*base, raster::kHeaderSize, bh.width, bh.height, false);
  if (!rows.memoryFree(ctx, bgmap::kOutOfMemory, *baseItem)) return;

  auto pastedItem = bgmap::chooseBackgroundMap(ctx, "Select second Background-Graphics-File for ", "CC", phrase);
  if (!pastedItem) return;
  auto pasted = openInputFile(ctx, *pastedItem);
  if (!pasted) return;
  if (pasted->eof()) {
    ctx.message(bgmap::namingRefusal(kEmptyInputs, *pastedItem, bgmap::kIsEmpty));
    return;
  }
  // The pasted map's tag is not tested: only its form, size and pixels are used.
  raster::readHeaderAnyTag(*pasted, ph);
  if (pasted->eof()) {
    ctx.message(bgmap::namingRefusal(kEndAfterSecondHeader, *pastedItem, bgmap::endsAfterReason(pasted->length())));
    return;
  }
  if (!raster::pixelsPresent(ph, Member::BackgroundMap, pasted->length())) {
    ctx.message(
        bgmap::namingRefusal(kSecondTooShort, *pastedItem, bgmap::pictureTooShortReason(ph, pasted->length())));
    return;
  }
  auto outItem = bgmap::chooseResult(ctx, *baseItem, -1, "Background", phrase,
                                     bgmap::suggestResultName(baseItem->name(), "JOINED"));
  if (!outItem) return;
  if (!rows.takeMemory(ctx, bgmap::kOutOfMemory, *baseItem)) return;

  auto out = createOutput(ctx, *outItem, raster::fileKindOf(Member::BackgroundMap, bh.form),
                          {base.get(), pasted.get()});
  if (!out) return;
  raster::writeHeader(*out, Member::BackgroundMap, bh.form, bh.width, bh.height);

  // The columns of the base map that the pasted map covers, and the pasted column that lands on the
  // first of them: a pasted map reaching past the left edge loses its first -left columns, just as
  // one reaching past the top loses its first -top rows. All in 64 bits, so no offset can make a
  // row copy leave either picture.
  const int64_t W1 = bh.width, W2 = ph.width, H2 = ph.height;
  const int64_t firstColumn = std::max<int64_t>(0, left);
  const int64_t endColumn = std::min<int64_t>(W1, int64_t{left} + W2);
  const int64_t columns = endColumn - firstColumn;
  const int64_t sourceColumn = firstColumn - left;
  const bool swap = bh.form != ph.form;

  bool ok = true;
  bgmap::showProgress(ctx, bh.height, kBar);
  // Rows without pixels write nothing, however many the header declares.
  while (ok && W1 > 0 && rows.next()) {
    for (int64_t i = 0; i < rows.count() && ok; ++i) {
      const int64_t y = rows.firstRow() + i;
      bgmap::stepProgress(ctx, y + 1, kBar);
      const int64_t r = y - top;  // the pasted row that lands on row y
      if (r < 0 || r >= H2 || columns <= 0) continue;
      uint16_t* into = rows.row(i) + firstColumn;
      const size_t bytes = static_cast<size_t>(columns * raster::kBytesPerPixel);
      pasted->setPosition(raster::kHeaderSize + (r * W2 + sourceColumn) * raster::kBytesPerPixel);
      ok = pasted->read(into, bytes) == bytes;
      if (swap) raster::swapPixelBytes(into, static_cast<size_t>(columns));
    }
    if (ok) out->write(rows.row(0), static_cast<size_t>(rows.count() * W1 * raster::kBytesPerPixel));
  }
  bgmap::hideProgress(ctx, kBar);
  if (!ok || rows.shortRead()) {
    // A file shrank while it was read: give the output up rather than leave it short.
    ctx.message(ok ? bgmap::namingRefusal(kFirstTooShort, *baseItem, kCutWhileRead)
                   : bgmap::namingRefusal(kSecondTooShort, *pastedItem, kCutWhileRead));
    return;
  }
  finishOutput(ctx, *out);
}

}  // namespace wendrake
