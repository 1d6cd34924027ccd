// Roof and bridge graphics files built byte by byte for the tests, independently of the code under
// test: the CC2 form ("ROOF"/"BRDG", big-endian, 16-byte entries) and the CC3+ form (E0 02 F0 01,
// little-endian, 132-byte entries).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/bgmfiles.h"

namespace wendrake::test {

inline std::string be16(uint32_t v) { return {char(v >> 8), char(v)}; }
inline const std::string kCC3Tag{"\xE0\x02\xF0\x01", 4};
inline constexpr uint32_t kUnused = 0xCDCDCDCDu;

struct TestRoof {
  int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::vector<uint16_t> exterior;
  std::vector<uint16_t> interior;  // empty: a CC3+ entry with image count 1 (or a bridge)
  // CC3+ only: the polygon (empty: the box's corners) and a stride (0: packed).
  std::vector<std::pair<int32_t, int32_t>> polygon;
  int32_t stride = 0;
  int32_t bridgeNumber = 0;  // CC2 bridge files: the second Int32

  int32_t width() const { return x2 - x1; }
  int32_t height() const { return y2 - y1; }
  int32_t strideBytes() const { return stride ? stride : width() * 2; }
};

// A roof whose two images are patterned words (exterior and interior differ).
inline TestRoof roofAt(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t seed, bool twoImages = true) {
  TestRoof r{x1, x2, y1, y2, {}, {}, {}, 0, 0};
  r.exterior = patterned(x2 - x1, y2 - y1, seed).pixels;
  if (twoImages) r.interior = patterned(x2 - x1, y2 - y1, seed + 1000).pixels;
  return r;
}

// The roof moved by (dx, dy): its box and its polygon; its images stay as they are.
inline TestRoof moved(TestRoof r, int32_t dx, int32_t dy) {
  r.x1 += dx, r.x2 += dx, r.y1 += dy, r.y2 += dy;
  for (auto& [x, y] : r.polygon) x += dx, y += dy;
  return r;
}

// The image as stored with the roof's stride: rows `strideBytes` apart, the gap filled with 0xEE.
inline std::string storedImage(const TestRoof& r, const std::vector<uint16_t>& words, bool bigEndian) {
  std::string out;
  for (int32_t y = 0; y < r.height(); ++y) {
    std::vector<uint16_t> row(words.begin() + y * r.width(), words.begin() + (y + 1) * r.width());
    std::string bytes = pixelBytes(row, bigEndian);
    bytes.resize(size_t(r.strideBytes()), '\xEE');
    out += bytes;
  }
  return out;
}

// A CC2 form file: every "ROOF" entry with two images, every "BRDG" entry with one, packed behind
// the directory in entry order.
inline std::string cc2RoofFile(const std::string& tag, const std::vector<TestRoof>& roofs, int32_t pair1 = 0,
                               int32_t pair2 = 0) {
  const bool bridge = tag == "BRDG";
  std::string head = tag + be32(uint32_t(roofs.size())) + be32(uint32_t(pair1)) + be32(uint32_t(pair2));
  std::string images;
  for (const TestRoof& r : roofs) {
    head += be16(uint32_t(r.x1)) + be16(uint32_t(r.x2)) + be16(uint32_t(r.y1)) + be16(uint32_t(r.y2));
    head += be32(uint32_t(images.size()));
    images += pixelBytes(r.exterior, true);
    head += be32(bridge ? uint32_t(r.bridgeNumber) : uint32_t(images.size()));
    if (!bridge) images += pixelBytes(r.interior, true);
  }
  return head + images;
}

// One CC3+ directory entry.
inline std::string cc3Entry(const TestRoof& r, int32_t imageCount, uint32_t exteriorOffset, uint32_t interiorOffset) {
  std::vector<std::pair<int32_t, int32_t>> polygon = r.polygon;
  if (polygon.empty()) polygon = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
  std::string e = le32(uint32_t(imageCount)) + le32(uint32_t(polygon.size()));
  for (size_t j = 0; j < 12; ++j)
    e += j < polygon.size() ? le32(uint32_t(polygon[j].first)) + le32(uint32_t(polygon[j].second))
                            : le32(kUnused) + le32(kUnused);
  e += le32(uint32_t(r.strideBytes())) + le32(uint32_t(r.x1)) + le32(uint32_t(r.y1)) + le32(uint32_t(r.x2)) +
       le32(uint32_t(r.y2)) + le32(exteriorOffset) + le32(interiorOffset);
  return e;
}

// A CC3+ form file: image count 2 where a roof has an interior image, else 1 (its interior offset
// then pointing right behind its exterior image); images packed in entry order with their strides.
inline std::string cc3RoofFile(const std::vector<TestRoof>& roofs, int32_t pair1 = 0, int32_t pair2 = 0) {
  std::string head = kCC3Tag + le32(uint32_t(roofs.size())) + le32(uint32_t(pair1)) + le32(uint32_t(pair2));
  std::string images;
  const size_t start = 16 + 132 * roofs.size();
  for (const TestRoof& r : roofs) {
    uint32_t ext = uint32_t(start + images.size());
    images += storedImage(r, r.exterior, false);
    uint32_t in = uint32_t(start + images.size());
    if (!r.interior.empty()) images += storedImage(r, r.interior, false);
    head += cc3Entry(r, r.interior.empty() ? 1 : 2, ext, in);
  }
  return head + images;
}

}  // namespace wendrake::test
