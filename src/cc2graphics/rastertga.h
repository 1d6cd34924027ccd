// CC2 texture, background map, mini map and overview map files to and from 16-bit TGA images.
#pragma once

#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// The progress bar of the CC2 textures window, moved once per row.
inline constexpr const char* kTextureProgressBar = "ProgressBar1";

// Asks for a CC2 raster file ("txtf", "MAPI" or the zero tag expected: a different tag only warns)
// and the TGA's name, then writes the picture as a TGA, bottom row first when `bottomToTop` is set.
// `kind` ("Txtr", "BGMap", ...) names the member in the open dialog's title.
void TxtrToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind);

// Asks for a 16-bit TGA and the new file's name, then writes a CC2 raster file starting with
// `tag`: a texture, a background map, or (zero tag) a mini map up to 172 pixels wide and an
// overview map above. `kind` names the member in the prompt and the suggested name.
void TGAToTxtr(EngineContext& ctx, const std::string& tag, const std::string& kind);

}  // namespace wendrake
