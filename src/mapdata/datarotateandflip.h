// Transposing a map data file at its main diagonal ("rotate and flip"), the engine behind the Rotate
// page's map data button: the tile in column c and row r becomes the tile in column r and row c,
// and each tile's element grid and sixteen heights are transposed the same way.
#pragma once

#include <string>
#include <string_view>

#include "mapdata/mapwindowstate.h"
#include "platform/io/enginecontext.h"

namespace wendrake {

// Transposes the file of the last map data file check into a new file of the same form.
void DataRotateAndFlip(EngineContext& ctx, MapWindowState& state);

// The transposed fields of a tile line or record, each after a TAB: its words 2 to 17 (the element
// grid) in transposed order, then word 18 alone (`singleHeight`, the CC2 form) or words 18 to 33
// transposed like the elements. A word the line lacks gives an empty field.
void appendTransposedFields(std::string& out, std::string_view line, bool singleHeight);

}  // namespace wendrake
