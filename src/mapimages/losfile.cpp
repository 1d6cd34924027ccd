#include "mapimages/losfile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace wendrake::los {

namespace {
// Round(pixels / 120), halves away from zero (the map window's ranges never give a half).
int64_t tilesOf(int64_t pixels) {
  return static_cast<int64_t>(std::round(static_cast<double>(pixels) / static_cast<double>(kTilePixels)));
}

// Appends bits to a record, least significant bit first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // `count` bits (at most 56) from the low end of `bits`.
  void put(uint64_t bits, int count) {
    acc_ |= bits << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      filled_ -= 8;
    }
  }
  // The last, incomplete byte with its high bits 0.
  void finish() {
    if (filled_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
    acc_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int filled_ = 0;
};

// The record's bits from `bit` on, as many as a 64-bit load holds past the bit's byte (at least
// 57); bytes past `size` count as 0.
uint64_t bitsFrom(const uint8_t* record, size_t size, uint64_t bit) {
  const uint64_t at = bit / 8;
  uint64_t v = 0;
  if (at + 8 <= size) {
    std::memcpy(&v, record + at, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  } else {
    for (uint64_t i = 0; i < 8 && at + i < size; ++i) v |= uint64_t{record[at + i]} << (8 * i);
  }
  return v >> (bit % 8);
}
}  // namespace

int64_t Crop::keptTiles() const {
  return std::max<int64_t>(0, lastColumn - firstColumn + 1) * std::max<int64_t>(0, lastRow - firstRow + 1);
}

namespace {
// The kept columns and rows that lie in the grid, inclusive; empty ranges when none does.
struct GridPart {
  int64_t c1, c2, r1, r2;
  bool empty() const { return c1 > c2 || r1 > r2; }
};
GridPart gridPart(const Crop& c) {
  return {std::max<int64_t>(c.firstColumn, 0), std::min(c.lastColumn, c.columns - 1), std::max<int64_t>(c.firstRow, 0),
          std::min(c.lastRow, c.rows - 1)};
}
}  // namespace

int64_t Crop::keptTilesBefore(int64_t tile) const {
  const GridPart g = gridPart(*this);
  if (g.empty() || tile <= 0) return 0;
  const int64_t width = g.c2 - g.c1 + 1;
  const int64_t row = tile / columns, column = tile % columns;
  if (row < g.r1) return 0;
  if (row > g.r2) return width * (g.r2 - g.r1 + 1);
  return width * (row - g.r1) + std::clamp(column, g.c1, g.c2 + 1) - g.c1;
}

int64_t Crop::lastKeptTile() const {
  const GridPart g = gridPart(*this);
  return g.empty() ? -1 : g.r2 * columns + g.c2;
}

std::string decimalBytes(unsigned __int128 bytes) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(bytes % 10)));
    bytes /= 10;
  } while (bytes != 0);
  return digits;
}

bool Crop::keeps(int64_t tile) const {
  if (columns <= 0) return false;
  const int64_t column = tile % columns, row = tile / columns;
  return firstColumn <= column && column <= lastColumn && firstRow <= row && row <= lastRow;
}

Crop cropFor(int32_t widthPx, int32_t heightPx, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  Crop c;
  c.columns = std::max<int64_t>(0, tilesOf(widthPx));
  c.rows = std::max<int64_t>(0, tilesOf(heightPx));
  c.firstColumn = left == -1 ? 0 : tilesOf(left);
  c.lastColumn = right == -1 ? c.columns - 1 : tilesOf(int64_t{right} + 1) - 1;
  c.firstRow = top == -1 ? 0 : tilesOf(top);
  c.lastRow = bottom == -1 ? c.rows - 1 : tilesOf(int64_t{bottom} + 1) - 1;
  return c;
}

void keepBits(const Crop& crop, const uint8_t* record, size_t size, std::vector<uint8_t>& kept) {
  kept.clear();
  BitWriter out(kept);
  // The kept tiles of each grid row follow each other: one run of bits per kept row.
  const GridPart g = gridPart(crop);
  for (int64_t r = g.r1; !g.empty() && r <= g.r2; ++r) {
    uint64_t bit = static_cast<uint64_t>(r * crop.columns + g.c1);
    for (int64_t left = g.c2 - g.c1 + 1; left > 0;) {
      const int n = static_cast<int>(std::min<int64_t>(left, 56));
      out.put(bitsFrom(record, size, bit) & ((uint64_t{1} << n) - 1), n);
      bit += static_cast<uint64_t>(n);
      left -= n;
    }
  }
  out.finish();
}

}  // namespace wendrake::los
