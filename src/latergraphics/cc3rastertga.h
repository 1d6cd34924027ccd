// The later games' single-picture files (".bgm", ".mmm", ".ovm" and the CC3 texture "txtf", all
// little-endian) to and from 16-bit TGA images.
//
// A texture holds two Int32 behind its height that nobody interprets; they travel in the TGA's
// name: the texture "wall" with 3 and -7 becomes "wall.3.-7.tga", and that name gives them back.
#pragma once

#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a CC3+ raster file of `kind` ("bgm", "mmm", "ovm" or "txtf"), checks its head (a tag
// other than `tag` only warns), then asks for the TGA's name and writes the picture, bottom row
// first when `bottomToTop` is set.
void CC3TxtrToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind);

// Asks for a 16-bit TGA and the new file's name, then writes a CC3+ raster file starting with
// `tag`, of the file kind "special/" + `kind` in upper case. With `tag` "txtf" the texture's two
// values and its suggested name come from the TGA's name.
void TGAtoCC3Txtr(EngineContext& ctx, const std::string& tag, const std::string& kind);

}  // namespace wendrake
