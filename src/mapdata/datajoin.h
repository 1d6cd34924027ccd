// Pasting a second map data file over a first one at an offset in elevation tiles, the engine behind
// "Join two Map###-/TXT-files" of the map tool window's Join page.
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for both inputs and the output itself. The output has the first file's form, head, size,
// tile end line, records and tail; the second file's tile (x, y) replaces the first file's tile
// (left + x, top + y) wherever that lies on the first map.
void DataJoin(EngineContext& ctx, int32_t left, int32_t top);

}  // namespace wendrake
