// Gadget archives built byte by byte for the tests, independently of the code under test: "GADG",
// the count, 10-byte entries (id, height, row bytes, offset) and the pixels back to back, big-endian
// in the CC2 form and little-endian in the CC3 form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/tgafiles.h"

namespace wendrake::test {

struct GadgetImage {
  uint16_t id = 0;
  Picture picture;
};

inline std::string be16(uint16_t v) { return {char(v >> 8), char(v)}; }
inline std::string gadget16(uint16_t v, bool cc2) { return cc2 ? be16(v) : le16(v); }
inline std::string gadget32(uint32_t v, bool cc2) { return cc2 ? be32(v) : le32(v); }

inline std::string gadgetEntry(uint16_t id, uint16_t height, uint16_t rowBytes, uint32_t offset, bool cc2) {
  return gadget16(id, cc2) + gadget16(height, cc2) + gadget16(rowBytes, cc2) + gadget32(offset, cc2);
}

inline std::string gadgetBytes(const std::vector<GadgetImage>& images, bool cc2) {
  std::string directory, pixels;
  uint32_t at = uint32_t(8 + 10 * images.size());
  for (const GadgetImage& image : images) {
    const Picture& p = image.picture;
    directory += gadgetEntry(image.id, uint16_t(p.height), uint16_t(p.width * 2), at, cc2);
    pixels += pixelBytes(p.pixels, cc2);
    at += uint32_t(p.pixels.size() * 2);
  }
  return "GADG" + gadget32(uint32_t(images.size()), cc2) + directory + pixels;
}

// The two images of the 74-byte archive: A, 4 x 2 with id 0x0AB, then B, 3 x 5 with id 0x123.
inline std::vector<GadgetImage> goldenImages() {
  return {{0x0AB, patterned(4, 2, 1)}, {0x123, patterned(3, 5, 2)}};
}

}  // namespace wendrake::test
