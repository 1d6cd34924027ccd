// The state the map tool window shares with its engines: the outcome of the last map data file
// check, the kept rectangle (or the Expand page's margins) and the translation table state.
#pragma once

#include <cstdint>
#include <string>

namespace wendrake {

struct MapWindowState {
  std::string InputFileName;       // absolute path of the file of the last map data file check
  bool ValidFileSelected = false;  // the last check accepted its file
  int32_t maxx = 0;                // map width in elevation tiles, as the last check read it
  int32_t maxy = 0;                // map height in elevation tiles
  int32_t x1 = 0;                  // left edge of the kept rectangle (1-based tile); Expand: tiles added left
  int32_t x2 = 0;                  // right edge (inclusive); Expand: tiles added right
  int32_t y1 = 0;                  // top edge; Expand: tiles added at the top
  int32_t y2 = 0;                  // bottom edge (inclusive); Expand: tiles added at the bottom
  std::string OutputFilename;      // the output the last map data crop, expansion or transposition chose
  std::string TranslationTableName;
  int32_t TranslationTableSize = 0;
  int32_t UseTranslation = 0;      // 2 while the loaded translation table is in use, else 0
};

}  // namespace wendrake
