// CC2 roof and bridge files to TGA image sets, and roof files back from such sets.
#pragma once

#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// The drop-down list whose row (0 to 9) is the numbering offset (row x 1000) of the names.
inline constexpr const char* kRoofNumberingList = "PopupMenuRoofNumbering";

// Asks for a CC2 roof ("ROOF") or bridge ("BRDG") file and a folder, then writes every image of the
// file as a TGA into the folder: "Ext" and "Int" images for a roof entry, one "Brdg" image for a
// bridge entry (`tag` decides, not the file's own tag, which only warns when it differs). The names
// carry the entries' numbers from the window's numbering offset and, when `embedCoordinates` is
// set, the upper-left corner of each box. Rows are written bottom row first when `bottomToTop` is
// set. `kind` ("Roof", "Bridg") names the file in the open dialog's title.
void RoofToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind,
               bool embedCoordinates);

// Asks for a folder holding a roof TGA set with the corners in its names and for the new file's
// name, then builds a CC2 roof file: one entry per pair of exterior and interior images of the same
// number, in the order of the numbers, each placed at its exterior image's corner.
void TGAToRoof(EngineContext& ctx);

}  // namespace wendrake
