// Background map expansion: the picture surrounded by borders of zero pixel words, for a map that
// the Expand page enlarges by whole elevation tiles.
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a background map and the output's name, then writes the picture with `left`, `right`,
// `top` and `bottom` pixels of zero words added on each side (a margin below 0 counts as 0), in
// the form of `outFormat` (-1 the input's form, 2 the CC2 form, any other the CC3+ form). `inKind`
// only picks the games named in the open dialog's prompt. Moves ProgressBarExpand once per output row.
void BGMapExpand(EngineContext& ctx, int32_t inKind, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                 int32_t bottom);

}  // namespace wendrake
