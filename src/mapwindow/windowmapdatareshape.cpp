// The Expand, Rotate and Join pages' map data actions and the way to the plain map generator: each
// handler gathers its arguments from the page and runs one engine for this window.
#include <algorithm>

#include "mapdata/dataexpand.h"
#include "mapdata/datajoin.h"
#include "mapdata/datarotateandflip.h"
#include "mapdata/windowgenerate.h"
#include "mapwindow/windowmapdata.h"
#include "platform/io/dialogs.h"
#include "platform/io/textnumber.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

// Reads the four expansion boxes as tile counts. Each text's leading integer is clamped to 0
// through kMaxExpandMargin, so a negative entry becomes 0 and a larger one becomes the limit.
WindowMapData::Margins WindowMapData::ExpandMargins() const {
  auto margin = [&](const char* box) {
    return std::clamp(leadingInt32(combo(box)->text()), int32_t{0}, kMaxExpandMargin);
  };
  return {margin("ComboBoxExpLeft"), margin("ComboBoxExpRight"), margin("ComboBoxExpTop"), margin("ComboBoxExpBot")};
}

// Copies the clamped margins into state_. PushButtonExpand_Action, PushButtonExpBGM_Action and the
// roof expansion read them from there right after calling this.
void WindowMapData::StoreExpandMargins() {
  const Margins m = ExpandMargins();
  state_.x1 = m.left;
  state_.x2 = m.right;
  state_.y1 = m.top;
  state_.y2 = m.bottom;
}

void WindowMapData::PushButtonExpand_Action() {
  if (!state_.ValidFileSelected) {
    dialogs().message("please select valid file for input.");
    return;
  }
  StoreExpandMargins();
  const int heightRow = popup("PopupMenuNewHeightValue")->selectedRow();
  // When no row is selected (a row below 0), the height falls back to 10. Otherwise the row index
  // itself is the height.
  const int32_t height = heightRow < 0 ? 10 : heightRow;
  const int elementRow = popup("PopupMenuNewElementValue")->selectedRow();
  // Rows 0 to 8 give their own number, so row 7 gives "7". Row 9 maps to "255" and row 10 to
  // "NEW".
  const std::string element = elementRow == 9 ? "255" : elementRow == 10 ? "NEW" : decimal(elementRow);
  // Passes -1 for both leading arguments, as the BGM and roof expansions also do.
  DataExpand(-1, -1, state_.x1, state_.x2, state_.y1, state_.y2, element, height);
}

void WindowMapData::PushButtonJoinTXT_Action() {
  // The leading integers go to DataJoin as tile counts, neither clamped nor multiplied by 40,
  // unlike the pixel offsets used by the BGM and roof joins.
  const int32_t left = leadingInt32(combo("ComboBoxJoinLeft")->text());
  const int32_t top = leadingInt32(combo("ComboBoxJoinTop")->text());
  DataJoin(left, top);
}

void WindowMapData::PushButtonGeneratePlain_Action() { openToolWindow<WindowGenerate>(); }

void WindowMapData::DataExpand(int32_t unused, int32_t format, int32_t left, int32_t right, int32_t top,
                               int32_t bottom, const std::string& element, int32_t height) {
  ui::WindowContext ctx(this);
  wendrake::DataExpand(ctx, state_, unused, format, left, right, top, bottom, element, height);
}

std::string WindowMapData::GenerateLine(const std::string& element, int32_t height, const std::string& sep,
                                        int32_t format) const {
  return wendrake::GenerateLine(element, height, sep, format);
}

void WindowMapData::DataRotateAndFlip() {
  ui::WindowContext ctx(this);
  wendrake::DataRotateAndFlip(ctx, state_);
}

void WindowMapData::DataJoin(int32_t left, int32_t top) {
  ui::WindowContext ctx(this);
  wendrake::DataJoin(ctx, left, top);
}

}  // namespace wendrake
