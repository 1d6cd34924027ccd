// The 7,200 x 7,200 background map (104 MB) the map and graphics benchmarks work on, and the
// cleaning up of the files a benchmark leaves behind.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mapimages/rasterimage.h"
#include "platform/io/binarystream.h"
#include "platform/io/outputfile.h"

namespace wendrake::bench {

inline constexpr int32_t kBigMapSide = 7200;

// Writes the map in `form` to `path`; its words differ from their neighbours in both bytes.
inline void writeBigMap(const std::string& path, raster::Form form) {
  auto out = OutputFile::create(path, "", "");
  raster::writeHeader(*out, raster::Member::BackgroundMap, form, kBigMapSide, kBigMapSide);
  std::vector<uint16_t> row(kBigMapSide);
  for (int32_t y = 0; y < kBigMapSide; ++y) {
    for (int32_t x = 0; x < kBigMapSide; ++x) row[size_t(x)] = uint16_t(x * 31 + y * 1024 + (x ^ y));
    if (raster::differsFromHost(form)) raster::swapPixelBytes(row.data(), row.size());
    out->write(row.data(), row.size() * 2);
  }
  out->replace();
}

// Removes the files when the program ends.
inline void removeAtExit(std::vector<std::string> files) {
  static std::vector<std::string> pending;
  pending.insert(pending.end(), files.begin(), files.end());
  static const bool registered = (std::atexit([] {
                                    for (const auto& f : pending) unlink(f.c_str());
                                  }),
                                  true);
  (void)registered;
}

}  // namespace wendrake::bench
