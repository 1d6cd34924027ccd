// Background map conversion between the CC2 form and the CC3+ form, with cropping to a pixel range.
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a background map and the output's name, then writes the pixels of left..right x
// top..bottom (inclusive; -1 for the picture's own edge) as a background map in the form of
// `outFormat` (-1 the input's form, 2 the CC2 form, any other the CC3+ form). `inKind` only picks
// the games named in the open dialog's prompt. Moves ProgressBarShrink once per input row.
void BGMapConvertShrink(EngineContext& ctx, int32_t inKind, int32_t outFormat, int32_t left, int32_t right,
                        int32_t top, int32_t bottom);

}  // namespace wendrake
