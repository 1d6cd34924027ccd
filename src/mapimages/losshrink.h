// Cropping a line-of-sight file to the kept rectangle: the engine behind "Shrink LOS...".
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for an LOS file and the output's name, then writes the records of the kept deployment tiles
// reduced to the bits of the kept tiles, followed by the trailer, and appends a byte count report to
// StaticTextErrorMsg. widthPx, heightPx: the map's size in pixels; left..bottom: the kept rectangle's
// inclusive pixel range (-1 for no limit on a side). Moves ProgressBarShrink once per input tile.
void LOSShrink(EngineContext& ctx, int32_t widthPx, int32_t heightPx, int32_t left, int32_t right, int32_t top,
               int32_t bottom);

}  // namespace wendrake
