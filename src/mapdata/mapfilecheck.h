// The check of a map data file's head: its end-of-line code, the form its header line names and the
// map's size in elevation tiles, with the status text the map window shows for it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/fileitem.h"

namespace wendrake {

// The largest map side the tools accept, in elevation tiles: far beyond any game's maps (480), and
// small enough that a list of one row per tile and every pixel range stay sound.
constexpr int32_t kMaxMapTiles = 4800;

struct MapFileCheck {
  bool valid = false;     // the check accepted the file
  int32_t eol = -1;       // end-of-line code
  int32_t format = -1;    // 2 CC2 form, 3 CC3+ form, -1 no header indicator
  int32_t maxx = 0;       // width in elevation tiles, 0 when not read
  int32_t maxy = 0;       // height in elevation tiles, 0 when not read
  std::string status;     // the whole status text of the check
};

// Reads only the head: the header line, in the CC3+ form one further line, and the two size lines.
// A file that cannot be read (a pipe, a link to nothing, no permission) gets the reason as status.
MapFileCheck CheckMapDataFile(const FileItem& file);

}  // namespace wendrake
