// Moving the roofs of a roof or bridge graphics file for a map expanded by margins: the engine
// behind the Expand page's "Expand Roof..." and "Expand Bridg...".
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a roof or bridge graphics file and the output's name, then copies the file with every
// box and every used polygon vertex moved right by `leftPx` and down by `topPx` (-1 counts as 0);
// everything else, the images included, is copied unchanged, so every offset still points to its
// image. The output keeps the input's form; `inFormat`, `outFormat`, `rightPx` and `bottomPx` are
// not read. `kind` "BRDG" gives the bridge wording of the dialogs, any other text the roof
// wording. At most 1500 entries. Moves ProgressBarExpand.
void RoofExpand(EngineContext& ctx, const std::string& kind, int32_t inFormat, int32_t outFormat, int32_t leftPx,
                int32_t rightPx, int32_t topPx, int32_t bottomPx);

}  // namespace wendrake
