// Enlarging a map data file by filler tiles on its four sides, the engine behind "Expand..." of the
// map tool window's Expand page.
#pragma once

#include <cstdint>
#include <string>

#include "mapdata/mapwindowstate.h"
#include "platform/io/enginecontext.h"

namespace wendrake {

// The body of a filler tile line: 16 times the separator and the element, then the separator and
// the height once for the CC2 form (format 2), 16 times for every other form.
std::string GenerateLine(const std::string& element, int32_t height, const std::string& sep, int32_t format);

// Expands the file of the last map data file check. The first argument is not used; format -1
// keeps the input's form. Margins are elevation tiles, a negative one counting as 0; every added
// tile carries `element` in its 16 element fields and `height` as its height(s).
void DataExpand(EngineContext& ctx, MapWindowState& state, int32_t unused, int32_t format, int32_t left,
                int32_t right, int32_t top, int32_t bottom, const std::string& element, int32_t height);

}  // namespace wendrake
