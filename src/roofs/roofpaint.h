// Painting the exterior or the interior images of a roof graphics file into a copy of a background
// map: the engine behind the Join page's "Paste Roof Exterior graphics over BGM" and "Paste Roof
// Interior graphics over BGM".
#pragma once

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for a background map, a roof graphics file (either form) and the output's name, then writes
// the background map with the chosen images of every roof painted in at their boxes, in directory
// order, in the background map's size and form. Transparent roof pixels (0x7FFF) and pixels outside
// the map are left out. The pixel correction chosen in PopupMenuJoinPixelCorr (its row minus 3) is
// added to the right and bottom edge of every box, which then also gives the length of its image
// rows. Moves ProgressBarJoin.
void JoinBGMapWithRoofGraphics(EngineContext& ctx, bool interior);

}  // namespace wendrake
