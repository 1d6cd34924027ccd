// The map window's roof and bridge buttons: each gathers its arguments and calls the roof engine.
#include "mapwindow/windowmapdata.h"
#include "platform/io/dialogs.h"
#include "platform/ui/windowcontext.h"
#include "roofs/roofconvertshrink.h"

namespace wendrake {

// Stores the kept rectangle first, then converts only when OutputFormatCode yields a value,
// passing -1 as the input format and the kept rectangle's pixel bounds.
void WindowMapData::PushButton6_Action() {
  StoreKeptRectangle();
  if (auto out = OutputFormatCode()) {
    auto [l, r, t, b] = KeptPixels();
    RoofConvertShrink("ROOF", -1, *out, l, r, t, b);
  }
}

void WindowMapData::PushButton7_Action() {
  StoreKeptRectangle();
  auto [l, r, t, b] = KeptPixels();
  // Rows 0 and 1 convert bridges with output format -1 or 2; rows 2 and 3 only show a message; any
  // other row does nothing.
  switch (popup("PopupMenuOutputFormat")->selectedRow()) {
    case 0: RoofConvertShrink("BRDG", -1, -1, l, r, t, b); break;
    case 1: RoofConvertShrink("BRDG", -1, 2, l, r, t, b); break;
    case 2: dialogs().message("CC3-CC5 have no Bridg-Files."); break;
    case 3: dialogs().message("CC:WaR/CC:TLD have no Bridg-Files."); break;
    default: break;
  }
}

// Passes -1 for all four bounds, and converts from format 3 to 2 without storing the kept
// rectangle.
void WindowMapData::PushButton21_Action() { RoofConvertShrink("rfm", 3, 2, -1, -1, -1, -1); }

void WindowMapData::RoofConvertShrink(const std::string& kind, int32_t inFormat, int32_t outFormat, int32_t left,
                                      int32_t right, int32_t top, int32_t bottom) {
  // Wraps this window so the roof engine can reach it during the call.
  ui::WindowContext ctx(this);
  wendrake::RoofConvertShrink(ctx, kind, inFormat, outFormat, left, right, top, bottom);
}

}  // namespace wendrake
