#include "mapimages/bgmapconvert.h"

#include <algorithm>
#include <vector>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace {
using raster::Member;

// Pieces of at least the stream's buffer size go straight between the file and this buffer.
constexpr size_t kPieceWords = 512 * 1024;

// Copies `bytes` pixel bytes from `start` in the input to the output's end, swapping every word's
// bytes when the forms differ. False when the input ends before them.
bool copyPixels(BinaryStream& in, BinaryStream& out, int64_t start, int64_t bytes, bool swap,
                std::vector<uint16_t>& buffer) {
  in.setPosition(start);
  while (bytes > 0) {
    size_t n = static_cast<size_t>(std::min<int64_t>(bytes, static_cast<int64_t>(buffer.size() * 2)));
    if (in.read(buffer.data(), n) != n) return false;
    if (swap) raster::swapPixelBytes(buffer.data(), n / 2);
    out.write(buffer.data(), n);
    bytes -= static_cast<int64_t>(n);
  }
  return true;
}

// The row pass: every input row is one progress step; the range's part of each row inside the
// range is copied. Parts that follow each other directly in the file (a range as wide as the
// picture) are gathered and copied in large pieces.
bool copyRange(EngineContext& ctx, BinaryStream& in, BinaryStream& out, const raster::Header& header,
               const bgmap::Range& range, bool swap) {
  const int64_t rowBytes = int64_t{header.width} * raster::kBytesPerPixel;
  const int64_t partBytes = range.width() * raster::kBytesPerPixel;
  const int64_t pieceBytes = static_cast<int64_t>(kPieceWords) * 2;
  std::vector<uint16_t> buffer(
      static_cast<size_t>(std::min<int64_t>(kPieceWords, range.width() * range.height())));
  int64_t pendingStart = 0;
  int64_t pendingBytes = 0;
  bool ok = true;
  auto copyPending = [&] {
    if (ok && pendingBytes > 0) ok = copyPixels(in, out, pendingStart, pendingBytes, swap, buffer);
    pendingBytes = 0;
  };
  bgmap::showProgress(ctx, header.height);
  for (int64_t r = 0; r < header.height && ok; ++r) {
    bgmap::stepProgress(ctx, r);
    if (r < range.top || r > range.bottom) continue;
    int64_t start = raster::kHeaderSize + r * rowBytes + int64_t{range.left} * raster::kBytesPerPixel;
    if (pendingBytes > 0 && pendingStart + pendingBytes != start) copyPending();
    if (pendingBytes == 0) pendingStart = start;
    pendingBytes += partBytes;
    if (pendingBytes >= pieceBytes) copyPending();
  }
  copyPending();
  bgmap::hideProgress(ctx);
  return ok;
}
}  // namespace

void BGMapConvertShrink(EngineContext& ctx, int32_t inKind, int32_t outFormat, int32_t left, int32_t right,
                        int32_t top, int32_t bottom) {
  const bgmap::Range passed{left, right, top, bottom};
  const std::string phrase =
      passed.noCrop() && outFormat != -1 ? "converting into CC" + std::to_string(outFormat) + "-format" : "shrinking";

  auto inItem = bgmap::chooseBackgroundMap(ctx, inKind, phrase);
  if (!inItem) return;
  // The input is examined before the output is named: one that is refused never costs the user the
  // save dialog.
  raster::Header header;
  auto in = bgmap::openBackgroundMap(ctx, *inItem, header, bgmap::kNotBackgroundMap);
  if (!in) return;
  bgmap::Range range = passed;
  if (!bgmap::readPictureAndRange(ctx, *inItem, *in, header, range)) return;
  auto outItem = bgmap::chooseResult(
      ctx, *inItem, outFormat, "Background", phrase,
      bgmap::suggestName(inItem->name(), ".BGM", outFormat == 2 ? "BGMap000-" : "", passed, outFormat == 3));
  if (!outItem) return;

  const raster::Form outForm = outFormat == -1 ? header.form : raster::formOfCode(outFormat);
  auto out = createOutput(ctx, *outItem, raster::fileKindOf(Member::BackgroundMap, outForm), {in.get()});
  if (!out) return;
  raster::writeHeader(*out, Member::BackgroundMap, outForm, static_cast<int32_t>(range.width()),
                      static_cast<int32_t>(range.height()));
  if (!copyRange(ctx, *in, *out, header, range, header.form != outForm)) {
    // The file shrank while it was read: give the output up rather than leave a picture shorter
    // than its header.
    ctx.message(bgmap::inputTooShortMessage(*inItem));
    return;
  }
  finishOutput(ctx, *out);
}

}  // namespace wendrake
