// The map window's buttons that expand, transpose, join and paint roof and bridge files and write
// the empty roof file: each gathers its arguments from its page and runs one roof engine.
#include "mapwindow/windowmapdata.h"
#include "platform/io/dialogs.h"
#include "platform/ui/windowcontext.h"
#include "roofs/emptyrooffile.h"
#include "roofs/roofexpand.h"
#include "roofs/roofjoin.h"
#include "roofs/roofpaint.h"
#include "roofs/roofrotate.h"

namespace wendrake {

namespace {
constexpr int32_t kPixelsPerTile = 40;

// "Expand Roof..." and "Expand Bridg...": the roof engine with the page's margins in pixels.
void expandRoofs(WindowMapData& w, const std::string& kind) {
  if (!w.state().ValidFileSelected) {
    dialogs().message("please select valid file for input.");
    return;
  }
  w.StoreExpandMargins();
  // The margins are at most 255 tiles: their pixels fit an Int32.
  const MapWindowState& s = w.state();
  w.RoofExpand(kind, -1, -1, s.x1 * kPixelsPerTile, s.x2 * kPixelsPerTile, s.y1 * kPixelsPerTile,
               s.y2 * kPixelsPerTile);
}
}  // namespace

void WindowMapData::PushButtonExpRFM_Action() { expandRoofs(*this, "ROOF"); }

void WindowMapData::PushButtonExpBridg_Action() { expandRoofs(*this, "BRDG"); }

void WindowMapData::PushButtonRotateRoof_Action() { RoofRotateAndFlip("Roof"); }

void WindowMapData::PushButtonRotateBridg_Action() { RoofRotateAndFlip("CC2-Bridge"); }

void WindowMapData::PushButtonJoinRFM_Action() {
  auto [left, top] = JoinOffsetPixels();
  RoofJoin("Roof", left, top);
}

void WindowMapData::PushButtonJoinRFMplain_Action() { RoofJoin("Roof", 0, 0); }

void WindowMapData::PushButtonPasteExt_Action() { JoinBGMapWithRoofGraphics(false); }

void WindowMapData::PushButtonPasteInt_Action() { JoinBGMapWithRoofGraphics(true); }

void WindowMapData::PushButtonGnerateEmptyRoof_Action() { GenerateEmptyRoofFile(3); }

void WindowMapData::RoofExpand(const std::string& kind, int32_t inFormat, int32_t outFormat, int32_t left,
                               int32_t right, int32_t top, int32_t bottom) {
  ui::WindowContext ctx(this);
  wendrake::RoofExpand(ctx, kind, inFormat, outFormat, left, right, top, bottom);
}

void WindowMapData::RoofRotateAndFlip(const std::string& kind) {
  ui::WindowContext ctx(this);
  wendrake::RoofRotateAndFlip(ctx, kind);
}

void WindowMapData::RoofJoin(const std::string& kind, int32_t left, int32_t top) {
  ui::WindowContext ctx(this);
  wendrake::RoofJoin(ctx, kind, left, top);
}

void WindowMapData::JoinBGMapWithRoofGraphics(bool interior) {
  ui::WindowContext ctx(this);
  wendrake::JoinBGMapWithRoofGraphics(ctx, interior);
}

void WindowMapData::GenerateEmptyRoofFile(int32_t format) {
  ui::WindowContext ctx(this);
  wendrake::GenerateEmptyRoofFile(ctx, format);
}

}  // namespace wendrake
