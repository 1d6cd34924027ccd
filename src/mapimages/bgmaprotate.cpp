#include "mapimages/bgmaprotate.h"

#include <algorithm>
#include <new>
#include <vector>

#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake {

namespace {
using raster::Member;

constexpr const char* kBar = "ProgressBarRotate";
constexpr const char* kNotReadCompletely = "file was not read completely into RAM. Operation stopped.";
// Output rows are made and written this many at a time (fewer when a row is very long): a tile of
// 64 output rows takes 64 words of each input row, and the 64 rows it writes into stay in the cache
// while the input rows pass.
constexpr int64_t kBandRows = 64;
constexpr int64_t kBandBytes = 4 * 1024 * 1024;

// Transposes output rows [firstRow, firstRow + rows) of a `width` x `height` picture (`pixels`,
// row after row) into `band`, `height` words a row.
void transposeBand(const uint16_t* pixels, int64_t width, int64_t height, int64_t firstRow, int64_t rows,
                   uint16_t* band) {
  for (int64_t c = 0; c < height; ++c) {
    // Input row c gives column c of each output row of the band.
    const uint16_t* src = pixels + c * width + firstRow;
    for (int64_t j = 0; j < rows; ++j) band[j * height + c] = src[j];
  }
}
}  // namespace

void BGMapRotateAndFlip(EngineContext& ctx) {
  const std::string phrase = "rotating";
  auto inItem = bgmap::chooseBackgroundMap(ctx, bgmap::kOpenTitle, "CC", phrase);
  if (!inItem) return;
  auto outItem = bgmap::chooseResult(ctx, *inItem, -1, "Background", phrase,
                                     bgmap::suggestResultName(inItem->name(), "ROTATED"));
  if (!outItem) return;

  raster::Header header;
  auto in = bgmap::openBackgroundMap(ctx, *inItem, header, bgmap::kNotBackgroundMap);
  if (!in) return;
  raster::readDimensions(*in, header);
  if (in->eof()) {
    ctx.message(bgmap::kEndOfHeader);
    return;
  }
  // The whole picture is held in memory; its size is checked against the file before anything is
  // allocated, and negative sizes are refused even where their product would be positive.
  const int64_t bytes = header.pixelBytes();
  if (bytes < 0 || raster::kHeaderSize + bytes > in->length()) {
    ctx.message(kNotReadCompletely);
    return;
  }
  const int64_t W = header.width, H = header.height;
  std::vector<uint16_t> pixels;
  try {
    pixels.resize(static_cast<size_t>(W * H));
  } catch (const std::bad_alloc&) {
    ctx.message(kNotReadCompletely);
    return;
  }
  in->setPosition(raster::kHeaderSize);
  if (static_cast<int64_t>(in->read(pixels.data(), static_cast<size_t>(bytes))) != bytes) {
    ctx.message(kNotReadCompletely);
    return;
  }
  in->close();

  // The pixel words move as they are: input and output have the same form.
  auto out = bgmap::createOutput(ctx, *outItem, raster::fileKindOf(Member::BackgroundMap, header.form));
  if (!out) return;
  raster::writeHeader(*out, Member::BackgroundMap, header.form, header.height, header.width);

  const int64_t bandRows =
      std::clamp<int64_t>(kBandBytes / std::max<int64_t>(1, H * raster::kBytesPerPixel), 1, kBandRows);
  std::vector<uint16_t> band(static_cast<size_t>(std::min(bandRows, std::max<int64_t>(W, 1)) * H));
  bgmap::showProgress(ctx, W, kBar);
  // Rows without pixels write nothing, however many the header declares.
  for (int64_t r0 = 0; H > 0 && r0 < W; r0 += bandRows) {
    const int64_t rows = std::min(bandRows, W - r0);
    transposeBand(pixels.data(), W, H, r0, rows, band.data());
    for (int64_t r = r0; r < r0 + rows; ++r) bgmap::stepProgress(ctx, r, kBar);
    out->write(band.data(), static_cast<size_t>(rows * H * raster::kBytesPerPixel));
  }
  bgmap::hideProgress(ctx, kBar);
  bgmap::finishOutput(ctx, *out);
}

}  // namespace wendrake
