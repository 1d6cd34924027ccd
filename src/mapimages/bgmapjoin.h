// Background map join: a second background map pasted over a first at a pixel offset, as the Join
// page joins the map data and roof files of two maps with the same offset in elevation tiles.
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for the base map, the pasted map and the output's name, then writes the base map with the
// pasted map's first pixel at column `left`, row `top` (any values, negative ones included). The
// result keeps the base map's size and form; whatever of the pasted map falls outside it is cut
// off, on all four sides. Moves ProgressBarJoin once per output row.
void BGMapJoin(EngineContext& ctx, int32_t left, int32_t top);

}  // namespace wendrake
