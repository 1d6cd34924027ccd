// Merging two roof graphics files for two joined maps: the engine behind the Join page's "Join two
// Roof-/RFM-files" and "Merge Roof-/RFM-files without changes".
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for two roof graphics files of one form and the output's name, then writes one roof file
// of that form: the first file's entries unchanged, then the second file's moved by `leftPx` and
// `topPx` (boxes and used polygon vertices), all images packed anew behind the merged directory,
// with the first file's tag and the second file's header pair. Bridge files are refused; at most
// 2000 entries together. `kind` only words the dialogs. Moves ProgressBarJoin.
void RoofJoin(EngineContext& ctx, const std::string& kind, int32_t leftPx, int32_t topPx);

}  // namespace wendrake
