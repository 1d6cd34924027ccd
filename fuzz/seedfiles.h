// Small game files for the seed corpora, made by our own writers: a target starts from files of
// the forms it reads and mutates them from there.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mapimages/rasterimage.h"

namespace wendrake::fuzz {

// A map data file of `form` (2 CC2, 3 CC3+) with lines ended for the end-of-line code `eol`:
// header line, extra lines of the form, size lines, one heading line, "&", width x height tile
// lines in order, "#" and the lines after it.
std::string mapDataFile(int32_t form, int32_t eol, int32_t width, int32_t height,
                        const std::vector<std::string>& afterTiles = {});

// A raster image file of `member` in `form` whose pixels differ in both bytes.
std::string rasterFile(raster::Member member, raster::Form form, int32_t width, int32_t height);

// An AppleDouble sidecar holding `entries` (id, bytes) in order behind the descriptors.
std::string sidecarFile(const std::vector<std::pair<uint32_t, std::string>>& entries);

// The resource fork of our writer holding a 'stri' resource 1000 of `rows` and one other resource.
std::string forkWithStri(const std::vector<std::string>& rows);

}  // namespace wendrake::fuzz
