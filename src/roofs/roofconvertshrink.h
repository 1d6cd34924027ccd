// Cropping a roof or bridge graphics file to the kept rectangle and converting it between the CC2
// and the CC3+ form: the engine behind "Roof...", "Bridg..." and "CC3/CC4/CC5-RFM  ->  CC2-Roof" of
// the map tool window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/enginecontext.h"
#include "roofs/rooffile.h"

namespace wendrake {

namespace roof {

// The inclusive pixel bounds of a crop; the box's x2 and y2, by contrast, lie one past it.
struct CropBounds {
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
};
// The bounds of a pixel range: -1 (exactly) means no limit, 0 on the left and top, 120000 on the
// right and bottom.
CropBounds cropBounds(int32_t left, int32_t right, int32_t top, int32_t bottom);

// A roof is kept unless x2 <= left, right <= x1, y2 <= top or bottom <= y1: a box whose first
// column is exactly `right` is dropped although that column lies inside the bounds.
bool isKept(const Entry& e, const CropBounds& b);
// A kept roof is whole when left <= x1, x2 <= right, top <= y1 and y2 <= bottom; a box ending
// exactly at right + 1 or bottom + 1 is therefore clipped, although nothing of it is cut.
bool isWhole(const Entry& e, const CropBounds& b);

// The box of a kept roof in the output: cut to the bounds, then moved to the new origin.
struct NewBox {
  int64_t x1 = 0;
  int64_t x2 = 0;
  int64_t y1 = 0;
  int64_t y2 = 0;
  int64_t width() const { return x2 - x1; }
  int64_t height() const { return y2 - y1; }
};
NewBox newBox(const Entry& e, const CropBounds& b);

}  // namespace roof

// Asks for a roof or bridge graphics file and the output's name, keeps the roofs that meet the
// pixel range left..right x top..bottom (inclusive; -1 in all four for the whole map), cuts and
// moves them to the new origin, and writes them in the form of `outFormat` (-1 the input's, 2 the
// CC2 form, 3 the CC3+ form), filling the transparent pixels of CC3+ roof images that change form
// or are cut from the companion background map. `kind` "BRDG" gives the bridge wording of the
// dialogs, any other text the roof wording; the input's tag alone decides what is processed.
// `inFormat` is not used. Moves ProgressBarShrink, appends a report of missing input pixels to
// StaticTextErrorMsg.
void RoofConvertShrink(EngineContext& ctx, const std::string& kind, int32_t inFormat, int32_t outFormat,
                       int32_t left, int32_t right, int32_t top, int32_t bottom);

}  // namespace wendrake
