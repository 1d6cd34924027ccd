// Background map transposition: the picture turned on its diagonal, so that the pixel at column x,
// row y becomes the pixel at column y, row x. The Rotate page offers it as a quarter turn and a
// mirror, which keeps the games' sun direction.
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a background map and the output's name, reads the whole picture and writes it
// transposed in the input's form. Moves ProgressBarRotate once per output row.
void BGMapRotateAndFlip(EngineContext& ctx);

}  // namespace wendrake
