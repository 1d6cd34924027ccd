// Transposing a roof or bridge graphics file for a map turned on its diagonal: the engine behind
// the Rotate page's "Roof-/RFM-file  Rotate and Flip" and "CC2-Bridg-file  Rotate and Flip".
#pragma once

#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a roof or bridge graphics file and the output's name, then writes the file transposed in
// its own form: every box and polygon vertex with x and y swapped, every image turned (input column
// c becomes output row c), the images packed behind the directory in entry order and the offsets
// rewritten. `kind` only words the dialogs ("Roof", "CC2-Bridge"); the file's tag decides what it
// is. At most 2000 entries. Moves ProgressBarRotate.
void RoofRotateAndFlip(EngineContext& ctx, const std::string& kind);

}  // namespace wendrake
