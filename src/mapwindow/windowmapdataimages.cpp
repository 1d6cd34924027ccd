// The map window's buttons for line-of-sight files and background map images, and the engines they
// call with this window's controls as their context.
#include "mapimages/bgmapexpand.h"
#include "mapimages/bgmapjoin.h"
#include "mapimages/bgmaprotate.h"
#include "mapimages/losshrink.h"
#include "mapwindow/windowmapdata.h"
#include "platform/io/dialogs.h"
#include "platform/io/textnumber.h"
#include "platform/ui/windowcontext.h"

namespace wendrake {

namespace {
// Elevation tiles in pixels, as a whole 32-bit number (saturated where the product leaves the
// range, so that the engine refuses it rather than receiving a wrapped value).
int32_t pixelsOf(double tiles) { return toInt32(tiles * 40.0); }
}  // namespace

void WindowMapData::PushButton13_Action() {
  if (!state_.ValidFileSelected) return;
  StoreKeptRectangle();
  auto [l, r, t, b] = KeptPixels();
  LOSShrink(state_.maxx * 40, state_.maxy * 40, l, r, t, b);
}

void WindowMapData::PushButtonExpBGM_Action() {
  if (!state_.ValidFileSelected) {
    dialogs().message("please select valid file for input.");
    return;
  }
  StoreExpandMargins();
  BGMapExpand(-1, -1, pixelsOf(state_.x1), pixelsOf(state_.x2), pixelsOf(state_.y1), pixelsOf(state_.y2));
}

void WindowMapData::PushButtonRotateBGM_Action() { BGMapRotateAndFlip(); }

std::array<int32_t, 2> WindowMapData::JoinOffsetPixels() const {
  const int32_t left = pixelsOf(leadingNumber(combo("ComboBoxJoinLeft")->text()));
  const int32_t top = pixelsOf(leadingNumber(combo("ComboBoxJoinTop")->text()));
  return {left, top};
}

void WindowMapData::PushButtonJoinBGM_Action() {
  auto [left, top] = JoinOffsetPixels();
  BGMapJoin(left, top);
}

void WindowMapData::LOSShrink(int32_t widthPx, int32_t heightPx, int32_t left, int32_t right, int32_t top,
                              int32_t bottom) {
  ui::WindowContext ctx(this);
  wendrake::LOSShrink(ctx, widthPx, heightPx, left, right, top, bottom);
}

void WindowMapData::BGMapExpand(int32_t inKind, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                                int32_t bottom) {
  ui::WindowContext ctx(this);
  wendrake::BGMapExpand(ctx, inKind, outFormat, left, right, top, bottom);
}

void WindowMapData::BGMapRotateAndFlip() {
  ui::WindowContext ctx(this);
  wendrake::BGMapRotateAndFlip(ctx);
}

void WindowMapData::BGMapJoin(int32_t left, int32_t top) {
  ui::WindowContext ctx(this);
  wendrake::BGMapJoin(ctx, left, top);
}

}  // namespace wendrake
