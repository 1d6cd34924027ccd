// Overview and mini maps made from a background map by integer downscaling.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// The step of the downscaling and the size of the picture it gives for a range of rangeWidth x
// rangeHeight pixels: the range's longer side divided by `target`, at least 1.
struct Downscale {
  int64_t step = 1;
  int64_t width = 0;
  int64_t height = 0;
};
Downscale downscaleFor(int64_t rangeWidth, int64_t rangeHeight, int32_t target);

// Asks for a background map and the output's name, then writes an overview map (`kind` "OV") or a
// mini map ("MM") of left..right x top..bottom (inclusive; -1 for the picture's own edge) in the
// form of `outFormat` (-1 the background map's form, 2 the CC2 form, any other the CC3+ form).
// Every output pixel is the last pixel of a block of step x step pixels, averaged with the three
// pixel words stored before it. `inKind` only picks the games named in the open dialog's prompt.
// Moves ProgressBarShrink once per input row.
void MMMapOVMapGenerateFromBGMap(EngineContext& ctx, const std::string& kind, int32_t inKind, int32_t outFormat,
                                 int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t target);

}  // namespace wendrake
