// What the picture targets check an output against: the input's picture as the engines accept it.
#pragma once

#include <optional>

#include "harness.h"
#include "mapimages/bgmapsteps.h"
#include "mapimages/rasterimage.h"

namespace wendrake::fuzz {

struct AcceptedPicture {
  raster::Header header;
  bgmap::Range range;  // with the picture's own edges in place of -1
  std::string bytes;   // the whole input file
};

// The run's input as the engines accept it, with `passed` resolved, or nothing when they refuse it.
// An output for a refused input, or none for an accepted one, is a finding.
std::optional<AcceptedPicture> acceptedPicture(const Run& run, const bgmap::Range& passed);

// The file as the expansion, transposition and join take a background map: a header they accept
// (the tag tested unless `anyTag`) and every pixel it declares present; nothing otherwise. Its
// range is the whole picture.
std::optional<AcceptedPicture> wholePicture(const FileItem& file, bool anyTag = false);

// Appends the pixel at column x, row y of `p` as a picture of `outForm` stores it.
void appendPixel(std::string& out, const AcceptedPicture& p, int64_t x, int64_t y, raster::Form outForm);

// The rows of a `width` x `height` picture whose words lie row after row from `start` in `file`,
// last row first when `reverse` is set, each word's two bytes swapped: a picture moved between a
// game file and a TGA.
std::string swappedRows(std::string_view file, int64_t start, int64_t width, int64_t height, bool reverse);

// The header our writer gives a picture of `member` in `form`.
std::string headerBytes(raster::Member member, raster::Form form, int64_t width, int64_t height);

}  // namespace wendrake::fuzz
