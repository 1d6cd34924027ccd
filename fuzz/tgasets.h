// What the targets of the roof and bridge TGA converters share: roof and bridge files and TGA images
// made by our own writers for their seeds, and several files packed into the one file a fuzz input
// holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cc2graphics/tgaimage.h"
#include "harness.h"
#include "roofs/rooffile.h"

namespace wendrake::fuzz {

// Pixel words that differ in both bytes.
inline void writeWords(BinaryStream& out, int64_t count, uint16_t seed) {
  uint16_t word = seed;
  for (int64_t i = 0; i < count; ++i) {
    out.writeUInt16(word);
    word = static_cast<uint16_t>(word * 31 + 0x0101);
  }
}

// A CC2 roof or bridge file of `entries` boxes, images packed behind the directory.
inline std::string roofFileSeed(bool bridge, const std::vector<roof::Entry>& boxes) {
  return writtenBy([&](BinaryStream& out) {
    const auto count = static_cast<int32_t>(boxes.size());
    roof::writeHeader(out, roof::Form::CC2, roof::tagOf(roof::Form::CC2, bridge), count, {0, 0});
    roof::ImagePlacement place(roof::Form::CC2, count);
    int32_t number = 0;
    for (roof::Entry e : boxes) {
      e.offset1 = static_cast<int32_t>(place.take(e.imageBytes()));
      e.offset2 = bridge ? ++number : static_cast<int32_t>(place.take(e.imageBytes()));
      roof::writeEntry(out, roof::Form::CC2, e);
    }
    for (const roof::Entry& e : boxes) writeWords(out, (bridge ? 1 : 2) * e.imageBytes() / 2, 0x1234);
  });
}

inline roof::Entry box(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
  roof::Entry e;
  e.x1 = x1;
  e.x2 = x2;
  e.y1 = y1;
  e.y2 = y2;
  return e;
}

// A 16-bit TGA image written by our writer.
inline std::string tgaSeed(int64_t width, int64_t height, bool bottomToTop, uint16_t seed = 0x4321) {
  return writtenBy([&](BinaryStream& out) {
    tga::writeHeader(out, width, height, bottomToTop);
    writeWords(out, width * height, seed);
  });
}

// Several files in one: each a byte that chooses its name, a 16-bit little-endian length and that
// many bytes (fewer when the input ends).
struct PackedFile {
  uint8_t name = 0;
  std::string bytes;
};

inline std::vector<PackedFile> unpack(std::string_view packed) {
  std::vector<PackedFile> files;
  size_t at = 0;
  while (at + 3 <= packed.size()) {
    PackedFile f;
    f.name = static_cast<uint8_t>(packed[at]);
    const size_t length = static_cast<uint8_t>(packed[at + 1]) | size_t{static_cast<uint8_t>(packed[at + 2])} << 8;
    at += 3;
    f.bytes = std::string(packed.substr(at, length));
    at += f.bytes.size();
    files.push_back(std::move(f));
  }
  return files;
}

inline std::string pack(const std::vector<PackedFile>& files) {
  std::string packed;
  for (const PackedFile& f : files) {
    packed += static_cast<char>(f.name);
    packed += static_cast<char>(f.bytes.size() & 0xFF);
    packed += static_cast<char>(f.bytes.size() >> 8);
    packed += f.bytes;
  }
  return packed;
}

// Files that a run puts in the target's folder beside its input, removed again when it ends (the
// harness counts anything left there as a finding).
class ExtraFiles {
 public:
  explicit ExtraFiles(const FileItem& input) : folder_(std::filesystem::path(input.absolutePath()).parent_path()) {}
  ~ExtraFiles() {
    std::error_code ec;
    for (const auto& path : made_) std::filesystem::remove_all(path, ec);
  }
  std::string path(const std::string& name) {
    made_.push_back(folder_ / name);
    return made_.back().string();
  }

 private:
  std::filesystem::path folder_;
  std::vector<std::filesystem::path> made_;
};

}  // namespace wendrake::fuzz
