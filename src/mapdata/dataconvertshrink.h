// Converting a map data file between the CC2 and the CC3+ form and cropping it to the kept
// rectangle, the engine behind "Shrink..." of the map tool window.
#pragma once

#include <cstdint>

#include "mapdata/mapwindowstate.h"
#include "platform/io/enginecontext.h"

namespace wendrake {

// The kept tiles of a map, 1-based and inclusive, from the pixel range the window passes.
struct KeptTiles {
  int64_t firstColumn = 1;
  int64_t lastColumn = 0;
  int64_t firstRow = 1;
  int64_t lastRow = 0;
  // Never below 0: an empty rectangle keeps nothing.
  int64_t newWidth() const { return lastColumn >= firstColumn ? lastColumn - firstColumn + 1 : 0; }
  int64_t newHeight() const { return lastRow >= firstRow ? lastRow - firstRow + 1 : 0; }
};

// -1 in a bound stands for that edge of the map.
KeptTiles keptTiles(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom);

// inFormat is not used: the input's form is read from its header line. outFormat -1 keeps the
// input's form, 2 writes the CC2 form, 3 the CC3+ form. left..bottom: inclusive pixel bounds.
void DataConvertShrink(EngineContext& ctx, MapWindowState& state, int32_t inFormat, int32_t outFormat,
                       int32_t left, int32_t right, int32_t top, int32_t bottom);

}  // namespace wendrake
