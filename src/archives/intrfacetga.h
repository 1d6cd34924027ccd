// The interface archive "Intrface.cc2" to a folder of 16-bit TGA images and back. Both report in
// the window's status text and two progress bars: one for the whole run, one for the rows of the
// current image.
#pragma once

#include "platform/io/enginecontext.h"

namespace wendrake {

namespace intrface {
inline constexpr const char* kStatusText = "StaticTextProgress";
inline constexpr const char* kRunBar = "ProgressBar1";
inline constexpr const char* kRowBar = "ProgressBar2";
}  // namespace intrface

// Asks for an archive and a folder, then writes each image as Intrface-NNNN.tga in that folder,
// top row first. An archive cut short still gives every image the size its tables name, the missing
// words as zeros, as long as the zeros of the whole run come to no more than the archive's length;
// images beyond that, and images wider or higher than a TGA can name, are skipped. The run then says
// how many of each. An image whose name is the archive's own (unpacked into its own folder) is
// skipped too, and counted in a message of its own.
void ExtractIntrfaceCC2(EngineContext& ctx);

// Asks for a folder of interface TGA images and the new archive's name, then writes the archive
// with the folder's images in the order of their numbers, closing up numbers no file carries. Every
// image is checked before anything is written; one that is not 16-bit, cannot be read or holds
// fewer pixels than its header names refuses the folder.
void RebuildIntrfaceCC2(EngineContext& ctx);

}  // namespace wendrake
