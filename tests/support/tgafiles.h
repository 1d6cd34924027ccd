// 16-bit TGA images and CC2 raster files built byte by byte for the tests, independently of the
// code under test.
#pragma once

#include <cstdint>
#include <string>

#include "support/bgmfiles.h"

namespace wendrake::test {

inline std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }

struct TgaHead {
  int width = 0;
  int height = 0;
  uint8_t descriptor = 0x21;
  uint8_t type = 2;
  uint8_t depth = 16;
  std::string id;              // the image id field
  uint8_t colourMapType = 0;
  uint16_t colourMapLength = 0;
  uint8_t colourMapEntrySize = 0;
};

// The header, the id field and a colour map of the declared size filled with 0xCC.
inline std::string tgaHeader(const TgaHead& h) {
  std::string s;
  s += char(h.id.size());
  s += char(h.colourMapType);
  s += char(h.type);
  s += le16(0) + le16(h.colourMapLength) + char(h.colourMapEntrySize);
  s += le16(0) + le16(0) + le16(uint16_t(h.width)) + le16(uint16_t(h.height));
  s += char(h.depth);
  s += char(h.descriptor);
  s += h.id;
  if (h.colourMapType != 0) {
    int bits = h.colourMapEntrySize >= 9 && h.colourMapEntrySize <= 16 ? 16 : h.colourMapEntrySize;
    s += std::string(size_t(h.colourMapLength) * size_t(bits) / 8, '\xCC');
  }
  return s;
}

// A picture as a TGA: rows top first with descriptor bit 0x20 set, bottom first without it.
inline std::string tgaBytes(const Picture& p, TgaHead h = {}) {
  h.width = p.width;
  h.height = p.height;
  std::string s = tgaHeader(h);
  const bool topFirst = (h.descriptor & 0x20) != 0;
  for (int32_t i = 0; i < p.height; ++i) {
    const int32_t y = topFirst ? i : p.height - 1 - i;
    s += pixelBytes({p.pixels.begin() + size_t(y) * size_t(p.width), p.pixels.begin() + size_t(y + 1) * size_t(p.width)},
                    false);
  }
  return s;
}

inline const std::string kZeroTag(4, '\0');

// A CC2 raster file: the tag, its field at bytes 4-7 (00 02 00 00 after "MAPI", 00 01 00 00 after
// "txtf", width x height x 2 after the zero tag), width, height and the pixels, big-endian.
inline std::string cc2RasterBytes(const std::string& tag, const Picture& p) {
  std::string field = tag == "MAPI"   ? std::string("\0\x02\0\0", 4)
                      : tag == "txtf" ? std::string("\0\x01\0\0", 4)
                                      : be32(uint32_t(p.width) * uint32_t(p.height) * 2);
  return tag + field + be32(p.width) + be32(p.height) + pixelBytes(p.pixels, true);
}

}  // namespace wendrake::test
