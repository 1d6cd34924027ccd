// Writing a new map data file for a plain map: every elevation tile with the same sixteen element
// codes and the same height. The engine of the plain map generator window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// The sixteen element fields of every tile of a terrain row (0 to 8: that code everywhere; 9: 255;
// 10: "NEW"; 11 to 14: the special patterns, whose codes differ for format 4).
std::array<std::string, 16> plainTerrainElements(int32_t terrainRow, int32_t format);

// Sizes in deployment tiles (3 x 3 elevation tiles); format 2 (CC2), 3 (CC3) or 4 (CC4 and later).
// `headerIndicator` gives line 1 for the format; it is asked only once the output exists.
void MapDataGenerate(EngineContext& ctx, int32_t sizeX, int32_t sizeY, int32_t format, int32_t elevation,
                     int32_t terrainRow, const std::function<std::string(int32_t)>& headerIndicator);

}  // namespace wendrake
