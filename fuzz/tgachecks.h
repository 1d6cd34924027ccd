// What the later-games graphics targets check their outputs against, worked out from the bytes
// alone, independently of the code under test: the 16-bit TGA our writers produce (18-byte header,
// type 2, depth 16, descriptor 0x21 or 0x01, every pixel the header names), the pixels of a TGA as
// a reader must take them, and the folder an extraction writes into.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace wendrake::fuzz {

// Little-endian values as the file layer reads them: bytes past the end count as 0.
inline uint32_t byteAt(const std::string& bytes, size_t at) { return at < bytes.size() ? uint8_t(bytes[at]) : 0; }
inline uint32_t le16At(const std::string& bytes, size_t at) { return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8; }
inline int64_t le32At(const std::string& bytes, size_t at) {
  return int32_t(le16At(bytes, at) | le16At(bytes, at + 2) << 16);
}

// The header our writers give a picture, bottom row first or not.
inline std::string tgaHeaderBytes(int64_t width, int64_t height, bool bottomToTop) {
  std::string h(18, '\0');
  h[2] = 2;
  h[12] = char(width);
  h[13] = char(width >> 8);
  h[14] = char(height);
  h[15] = char(height >> 8);
  h[16] = 16;
  h[17] = bottomToTop ? 0x01 : 0x21;
  return h;
}

// The TGA of `height` rows of `width` words lying from `start` in `bytes`, written by our writers.
inline std::string tgaOf(const std::string& bytes, int64_t start, int64_t width, int64_t height, bool bottomToTop) {
  std::string tga = tgaHeaderBytes(width, height, bottomToTop);
  // A picture without width or height has no pixels, wherever its offset points.
  for (int64_t i = 0; i < height && width > 0; ++i) {
    const int64_t row = bottomToTop ? height - 1 - i : i;
    tga += bytes.substr(size_t(start + row * width * 2), size_t(width * 2));
  }
  return tga;
}

// A TGA as every reader must take it: the pixels behind the id field and the colour map, top row
// first whatever the file's row order. Nothing when it is refused: not uncompressed true colour of
// depth 15 or 16, or without every pixel its header names.
struct ReadTga {
  int64_t offset = 0;  // where the pixel data starts
  int64_t width = 0;
  int64_t height = 0;
  std::string pixels;
};
inline std::optional<ReadTga> readTga(const std::string& tga) {
  const int64_t entryBits = byteAt(tga, 7) >= 9 && byteAt(tga, 7) <= 16 ? 16 : byteAt(tga, 7);
  ReadTga r{18 + byteAt(tga, 0) + (byteAt(tga, 1) ? (le16At(tga, 5) * entryBits + 7) / 8 : 0), le16At(tga, 12),
            le16At(tga, 14), {}};
  const uint32_t depth = byteAt(tga, 16);
  if (byteAt(tga, 2) != 2 || (depth != 15 && depth != 16) || r.offset + r.width * r.height * 2 > int64_t(tga.size()))
    return std::nullopt;
  const bool topLeft = byteAt(tga, 17) & 0x20;
  for (int64_t row = 0; row < r.height && r.width > 0; ++row)
    r.pixels += tga.substr(size_t(r.offset + (topLeft ? row : r.height - 1 - row) * r.width * 2), size_t(r.width * 2));
  return r;
}

// One image of a game file as a set extraction must see it.
struct SetImage {
  std::string name;
  int64_t width = 0;
  int64_t height = 0;
  int64_t offset = 0;
};

// The files an extraction must write: none when one image's sides do not fit a TGA or its pixels
// are not all in the file; otherwise every image whose name stays inside the folder, the last one
// of each name.
inline std::map<std::string, std::string> expectedSet(const std::string& file, const std::vector<SetImage>& images,
                                                      bool bottomToTop) {
  std::map<std::string, std::string> set;
  for (const SetImage& i : images) {
    if (i.width < 0 || i.width > 65535 || i.height < 0 || i.height > 65535) return {};
    const int64_t bytes = i.width * i.height * 2;
    if (bytes > 0 && (i.offset < 0 || i.offset + bytes > int64_t(file.size()))) return {};
  }
  for (const SetImage& i : images)
    if (i.name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && i.name.rfind("._", 0) != 0)
      set[i.name] = tgaOf(file, i.offset, i.width, i.height, bottomToTop);
  return set;
}

// A numbered name of a set: prefix, four digits, ".tga".
inline std::string numberedName(const std::string& prefix, int64_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", int(number));
  return prefix + digits + ".tga";
}

// `count` pixel words that differ in both bytes, for the seeds.
inline void writeWords(BinaryStream& out, int64_t count, uint16_t first) {
  for (int64_t i = 0; i < count; ++i) out.writeUInt16(uint16_t(first + i * 0x0101));
}

// A fresh empty folder at the output's name, for an extraction to write into.
inline void makeOutputFolder(const Run& run) {
  std::filesystem::remove_all(run.output.absolutePath());
  std::filesystem::create_directory(run.output.absolutePath());
}

// A fuzz input that is one file of a folder: its first line (at most `maxName` bytes of it) names
// the file, the rest is its bytes.
struct NamedFile {
  std::string name;
  std::string bytes;
};
inline NamedFile splitNameLine(const std::string& input, size_t maxName) {
  const size_t lineEnd = std::min(input.find('\n'), input.size());
  return {input.substr(0, std::min(lineEnd, maxName)), lineEnd < input.size() ? input.substr(lineEnd + 1) : ""};
}

// Writes the files into a fresh output folder; its path.
inline std::string writeOutputFolder(const Run& run, const std::map<std::string, std::string>& files) {
  makeOutputFolder(run);
  const std::string folder = run.output.absolutePath();
  for (const auto& [file, bytes] : files) putFile(folder + "/" + file, bytes);
  return folder;
}

// The files the output folder holds by name, which must all be finished TGAs (no temporary file,
// no sub-folder); the folder is removed.
inline std::map<std::string, std::string> takeOutputFolder(const Run& run) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(run.output.absolutePath())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.size() < 4 || name.substr(name.size() - 4) != ".tga")
      finding("the folder holds " + name);
    files[name] = fileBytes(FileItem(entry.path().string()));
  }
  std::filesystem::remove_all(run.output.absolutePath());
  return files;
}

// Runs an extraction (given the row order the first choice byte picks) into a fresh folder and
// checks the set it wrote against `imagesOf` the input: the images the file holds, or none when
// its head must be refused.
template <class Extract, class ImagesOf>
void checkExtraction(Run& run, Extract extract, ImagesOf imagesOf) {
  const bool bottomToTop = run.choices.byte() & 1;
  makeOutputFolder(run);
  extract(bottomToTop);
  const std::string in = fileBytes(run.input);
  if (takeOutputFolder(run) != expectedSet(in, imagesOf(in), bottomToTop)) finding("the set is not the file's images");
}

}  // namespace wendrake::fuzz
