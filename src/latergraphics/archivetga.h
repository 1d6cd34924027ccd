// The later games' image archives and TGA image sets: CC3's fixed-table archive "CCImages.fx" and
// the picture archive "CCImages.pix" of CC4, CC5 and RtB, unpacked into a folder of 16-bit TGA
// images and rebuilt from one.
//
// Set names: an entry with a stored name becomes that name + ".tga"; an entry without one (every
// entry of an fx archive) "Img" + its number as four digits + ".tga". A rebuild takes the images of
// a folder in the order of their names, so an unpacked set comes back in its old order.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a fixed-table archive (`ext` names its extension in the dialog's title) and a folder,
// then writes every image as Img0000.tga, Img0001.tga, ..., bottom row first when `bottomToTop`.
void CC3fxImagesToTGA(EngineContext& ctx, bool bottomToTop, const std::string& ext);
// The same for a picture archive, its images named after their entries.
void CC4ImagesToTGA(EngineContext& ctx, bool bottomToTop, const std::string& ext);

// The archive kinds a rebuild makes.
inline constexpr int32_t kFxArchive = 3;
inline constexpr int32_t kPixArchive = 4;

// Asks for a folder of TGA images and the new archive's name, then writes a fixed-table archive
// (kind 3, at least 25 and at most 100 images) or a picture archive (kind 4, 16 to 250 images)
// from the folder's TGA images in the order of their names. `archiveName` is the archive's name as
// the dialogs show it.
void TGAtoCCImagesOrTEX(EngineContext& ctx, int32_t archiveKind, const std::string& archiveName);

}  // namespace wendrake
