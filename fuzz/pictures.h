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

// The header our writer gives a picture of `member` in `form`.
std::string headerBytes(raster::Member member, raster::Form form, int64_t width, int64_t height);

}  // namespace wendrake::fuzz
