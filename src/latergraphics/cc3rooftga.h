// A later games' roof file (".rfm") split into a TGA image set: Ext0000.tga for the exterior image
// of entry 0, Int0000.tga for its interior image, and so on (no coordinates in the names: nothing
// builds a roof file back from such a set).
#pragma once

#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for the roof file (`ext` names its extension in the dialog's title) and the folder, then
// writes one TGA per image, bottom row first when `bottomToTop` is set.
void CC3RoofsToTGA(EngineContext& ctx, bool bottomToTop, const std::string& ext);

}  // namespace wendrake
