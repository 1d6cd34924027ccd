// The later games' image archives built byte by byte for the tests, independently of the code under
// test: the fixed-table archive ("CCImages.fx": count, three tables of 100 slots, pixels from byte
// 1204) and the picture archive ("CCImages.pix": "PICS", 1, count, 48-byte entries), little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/bgmfiles.h"

namespace wendrake::test {

struct ArchiveImage {
  std::string name;  // the picture archive's stored name
  Picture picture;
};

// Small patterned images of `width` x `height`, each different, named by `names` (may be empty).
inline std::vector<ArchiveImage> archiveImages(size_t count, int32_t width, int32_t height,
                                               const std::vector<std::string>& names = {}) {
  std::vector<ArchiveImage> images;
  for (size_t i = 0; i < count; ++i)
    images.push_back({i < names.size() ? names[i] : "", patterned(width, height, uint32_t(100 + i))});
  return images;
}

inline std::string fxArchiveBytes(const std::vector<ArchiveImage>& images) {
  std::string offsets, widths, heights, pixels;
  uint32_t at = 1204;
  for (const ArchiveImage& image : images) {
    offsets += le32(at);
    widths += le32(uint32_t(image.picture.width));
    heights += le32(uint32_t(image.picture.height));
    pixels += pixelBytes(image.picture.pixels, false);
    at += uint32_t(image.picture.pixels.size() * 2);
  }
  const std::string rest((100 - images.size()) * 4, '\0');
  return le32(uint32_t(images.size())) + offsets + rest + widths + rest + heights + rest + pixels;
}

inline std::string pixArchiveBytes(const std::vector<ArchiveImage>& images) {
  std::string directory, pixels;
  uint32_t at = uint32_t(12 + 48 * images.size());
  for (const ArchiveImage& image : images) {
    std::string field = image.name.substr(0, 32);
    field.resize(32, '\0');
    const uint32_t size = uint32_t(image.picture.pixels.size() * 2);
    directory += field + le32(uint32_t(image.picture.width)) + le32(uint32_t(image.picture.height)) + le32(size) +
                 le32(at);
    pixels += pixelBytes(image.picture.pixels, false);
    at += size;
  }
  return "PICS" + le32(1) + le32(uint32_t(images.size())) + directory + pixels;
}

}  // namespace wendrake::test
