#include "mapimages/bgmaprotate.h"

#include <algorithm>
#include <cstring>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace {
using raster::Member;

constexpr const char* kBar = "ProgressBarRotate";
constexpr const char* kNotReadCompletely = "file was not read completely into RAM. Operation stopped.";
// Output rows are made and written this many at a time (fewer when a row is very long).
constexpr int64_t kBandRows = 64;
constexpr int64_t kBandBytes = 4 * 1024 * 1024;
// The square the words are turned in: small enough to stay in the first-level cache, so that each
// input row and each output row is touched once per tile in a piece of 128 bytes, not once per word.
constexpr int64_t kTile = 64;
constexpr int64_t kAhead = 8;
constexpr int64_t kWordsPerLine = 32;  // a 64-byte cache line

// Transposes output rows [firstRow, firstRow + rows) (rows <= kTile) of a `width` x `height`
// picture (`pixels`, row after row) into `band`, `height` words a row.
void transposeBand(const uint16_t* pixels, int64_t width, int64_t height, int64_t firstRow, int64_t rows,
                   uint16_t* band) {
  uint16_t tile[kTile * kTile];
  for (int64_t c0 = 0; c0 < height; c0 += kTile) {
    const int64_t columns = std::min(kTile, height - c0);
    // Input row c0 + i gives column i of the tile's rows.
    for (int64_t i = 0; i < columns; ++i) {
      const uint16_t* src = pixels + (c0 + i) * width + firstRow;
      // Each input row lies on a page of its own: ask for the rows a few steps ahead early, so that
      // their loads overlap instead of waiting one after the other.
      if (i + kAhead < columns)
        for (int64_t k = 0; k < rows; k += kWordsPerLine) __builtin_prefetch(src + kAhead * width + k);
      for (int64_t j = 0; j < rows; ++j) tile[j * kTile + i] = src[j];
    }
    for (int64_t j = 0; j < rows; ++j)
      std::memcpy(band + j * height + c0, tile + j * kTile, static_cast<size_t>(columns) * sizeof(uint16_t));
  }
}
}  // namespace

void BGMapRotateAndFlip(EngineContext& ctx) {
  const std::string phrase = "rotating";
  auto inItem = bgmap::chooseBackgroundMap(ctx, bgmap::kOpenTitle, "CC", phrase);
  if (!inItem) return;

  // Every refusal below needs only the input: it comes before the output is named.
  raster::Header header;
  auto in = bgmap::openBackgroundMap(ctx, *inItem, header, bgmap::kNotBackgroundMap);
  if (!in) return;
  raster::readDimensions(*in, header);
  if (in->eof()) {
    ctx.message(bgmap::kEndOfHeader);
    return;
  }
  // The whole picture is held in memory: its size is checked against the file first, and negative
  // sizes are refused even where their product would be positive.
  const int64_t bytes = header.pixelBytes();
  if (bytes < 0 || raster::kHeaderSize + bytes > in->length()) {
    ctx.message(bgmap::namingRefusal(kNotReadCompletely, *inItem, bgmap::pictureTooShortReason(header, in->length())));
    return;
  }
  const int64_t W = header.width, H = header.height;
  // Output rows are made a band at a time beside the picture; both are held, and both are looked
  // at before the output is named.
  const int64_t bandRows =
      std::clamp<int64_t>(kBandBytes / std::max<int64_t>(1, H * raster::kBytesPerPixel), 1, kBandRows);
  // A picture without columns has no output rows, however high its header says it is.
  const int64_t bandWords = std::min(bandRows, W) * H;
  const std::string pixels = bgmap::pixelsText(W, H);
  if (!bgmap::memoryFree(ctx, bytes + bandWords * raster::kBytesPerPixel, bgmap::kOutOfMemory, *inItem, pixels))
    return;
  auto outItem = bgmap::chooseResult(ctx, *inItem, -1, "Background", phrase,
                                     bgmap::suggestResultName(inItem->name(), "ROTATED"));
  if (!outItem) return;
  auto picture = bgmap::takePictureWords(ctx, bytes / raster::kBytesPerPixel, bgmap::kOutOfMemory, *inItem, pixels);
  if (!picture) return;
  auto band = bgmap::takePictureWords(ctx, bandWords, bgmap::kOutOfMemory, *inItem, pixels);
  if (!band) return;
  // Read through the stream, never mapped: another program cutting the file short would end the
  // whole application, and only the pixels the header names are read. In one read, straight from
  // the file into memory that is not cleared first; a read that comes back short (the file was cut
  // after it was chosen) stops the run, so no word is used unread.
  in->setPosition(raster::kHeaderSize);
  if (in->read(picture->data(), static_cast<size_t>(bytes)) != static_cast<size_t>(bytes)) {
    ctx.message(bgmap::namingRefusal(kNotReadCompletely, *inItem, kCutWhileRead));
    return;
  }

  // The pixel words move as they are: input and output have the same form.
  auto out = createOutput(ctx, *outItem, raster::fileKindOf(Member::BackgroundMap, header.form), {in.get()});
  if (!out) return;
  raster::writeHeader(*out, Member::BackgroundMap, header.form, header.height, header.width);

  bgmap::showProgress(ctx, W, kBar);
  // Rows without pixels write nothing, however many the header declares.
  for (int64_t r0 = 0; H > 0 && r0 < W; r0 += bandRows) {
    const int64_t rows = std::min(bandRows, W - r0);
    transposeBand(picture->data(), W, H, r0, rows, band->data());
    for (int64_t r = r0; r < r0 + rows; ++r) bgmap::stepProgress(ctx, r, kBar);
    out->write(band->data(), static_cast<size_t>(rows * H * raster::kBytesPerPixel));
  }
  bgmap::hideProgress(ctx, kBar);
  finishOutput(ctx, *out);
}

}  // namespace wendrake
