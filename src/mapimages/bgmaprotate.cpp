#include "mapimages/bgmaprotate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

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
// The words are turned in squares of 8 x 8, one 16-byte piece of each of 8 input rows in, one of
// each of 8 output rows out: every input row is read once per band in a piece of 128 bytes, and the
// band's rows are written in order.
constexpr int64_t kBlock = 8;
// Each input row lies on a page of its own: the rows this many ahead are asked for early, so that
// their loads overlap instead of waiting one after the other.
constexpr int64_t kAhead = 16;
constexpr int64_t kWordsPerLine = 32;  // a 64-byte cache line

// Turns the 8 x 8 words at `from` (rows `fromRow` words apart) into `into` (rows `intoRow` words
// apart): word j of row i becomes word i of row j.
inline void turnBlock(const uint16_t* from, int64_t fromRow, uint16_t* into, int64_t intoRow) {
#if defined(__SSE2__)
  // Rows paired word by word, those pairs paired two words at a time, and those four at a time: the
  // columns come out whole in 24 steps instead of 64 moves of one word. The letters a to h are the
  // rows, the digits the columns.
  auto load = [&](int64_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * fromRow)); };
  const __m128i a = load(0), b = load(1), c = load(2), d = load(3), e = load(4), f = load(5), g = load(6),
                h = load(7);
  const __m128i ab03 = _mm_unpacklo_epi16(a, b), ab47 = _mm_unpackhi_epi16(a, b);
  const __m128i cd03 = _mm_unpacklo_epi16(c, d), cd47 = _mm_unpackhi_epi16(c, d);
  const __m128i ef03 = _mm_unpacklo_epi16(e, f), ef47 = _mm_unpackhi_epi16(e, f);
  const __m128i gh03 = _mm_unpacklo_epi16(g, h), gh47 = _mm_unpackhi_epi16(g, h);
  const __m128i ad01 = _mm_unpacklo_epi32(ab03, cd03), ad23 = _mm_unpackhi_epi32(ab03, cd03);
  const __m128i ad45 = _mm_unpacklo_epi32(ab47, cd47), ad67 = _mm_unpackhi_epi32(ab47, cd47);
  const __m128i eh01 = _mm_unpacklo_epi32(ef03, gh03), eh23 = _mm_unpackhi_epi32(ef03, gh03);
  const __m128i eh45 = _mm_unpacklo_epi32(ef47, gh47), eh67 = _mm_unpackhi_epi32(ef47, gh47);
  auto store = [&](int64_t j, __m128i column) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(into + j * intoRow), column);
  };
  store(0, _mm_unpacklo_epi64(ad01, eh01));
  store(1, _mm_unpackhi_epi64(ad01, eh01));
  store(2, _mm_unpacklo_epi64(ad23, eh23));
  store(3, _mm_unpackhi_epi64(ad23, eh23));
  store(4, _mm_unpacklo_epi64(ad45, eh45));
  store(5, _mm_unpackhi_epi64(ad45, eh45));
  store(6, _mm_unpacklo_epi64(ad67, eh67));
  store(7, _mm_unpackhi_epi64(ad67, eh67));
#else
  for (int64_t i = 0; i < kBlock; ++i)
    for (int64_t j = 0; j < kBlock; ++j) into[j * intoRow + i] = from[i * fromRow + j];
#endif
}

// Transposes output rows [firstRow, firstRow + rows) of a `width` x `height` picture (`pixels`,
// row after row) into `band`, `height` words a row.
void transposeBand(const uint16_t* pixels, int64_t width, int64_t height, int64_t firstRow, int64_t rows,
                   uint16_t* band) {
  const int64_t wholeRows = rows / kBlock * kBlock, wholeColumns = height / kBlock * kBlock;
  for (int64_t c0 = 0; c0 < wholeColumns; c0 += kBlock) {
    // Input rows c0 .. c0 + 7 give the words c0 .. c0 + 7 of every output row of the band.
    const uint16_t* from = pixels + c0 * width + firstRow;
    if (c0 + kBlock + kAhead <= height)
      for (int64_t i = 0; i < kBlock; ++i)
        for (int64_t k = 0; k < rows; k += kWordsPerLine) __builtin_prefetch(from + (kAhead + i) * width + k);
    for (int64_t j0 = 0; j0 < wholeRows; j0 += kBlock) turnBlock(from + j0, width, band + j0 * height + c0, height);
    for (int64_t j = wholeRows; j < rows; ++j)
      for (int64_t i = 0; i < kBlock; ++i) band[j * height + c0 + i] = from[i * width + j];
  }
  for (int64_t c = wholeColumns; c < height; ++c)
    for (int64_t j = 0; j < rows; ++j) band[j * height + c] = pixels[c * width + firstRow + j];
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
