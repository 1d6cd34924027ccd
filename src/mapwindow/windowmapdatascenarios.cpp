// The map window's scenario and battle buttons: each stores the kept rectangle where it passes one
// and calls the conversion that suits the chosen output format row; a row without a call does
// nothing and says nothing.
#include "mapwindow/windowmapdata.h"

#include "platform/ui/windowcontext.h"
#include "scenarios/battleconvert.h"
#include "scenarios/scenarioconvert.h"

namespace wendrake {

namespace {
// The output format each output format row calls a button's conversion with; 0: no call.
using Rows = std::array<int32_t, 4>;
constexpr Rows kScenarioRows{2, 2, 0, 0};
constexpr Rows kToCC2Rows{0, 2, 0, 0};
constexpr Rows kBtdRows{6, 2, 0, 6};
constexpr Rows kToBtdRows{0, 0, 0, 6};
}  // namespace

void WindowMapData::ScenarioButton(int32_t inFormat, const std::array<int32_t, 4>& outFormatByRow) {
  StoreKeptRectangle();
  const int row = popup("PopupMenuOutputFormat")->selectedRow();
  if (row < 0 || row >= static_cast<int>(outFormatByRow.size())) return;
  const int32_t outFormat = outFormatByRow[static_cast<size_t>(row)];
  if (outFormat == 0) return;
  auto [l, r, t, b] = KeptPixels();
  ScenarioConvertShrink(inFormat, outFormat, l, r, t, b);
}

void WindowMapData::PushButtonShrinkScenario_Action() { ScenarioButton(-1, kScenarioRows); }
void WindowMapData::PushButtonScenarioConvert3to2_Action() { ScenarioButton(3, kToCC2Rows); }
void WindowMapData::PushButtonScenarioConvert4to2_Action() { ScenarioButton(4, kToCC2Rows); }
void WindowMapData::PushButtonShrinkBTD_Action() { ScenarioButton(-1, kBtdRows); }
void WindowMapData::PushButtonScenarioConvert2to6_Action() { ScenarioButton(2, kToBtdRows); }
void WindowMapData::PushButton26_Action() { BattleConvertCC2(); }

void WindowMapData::ScenarioConvertShrink(int32_t inFormat, int32_t outFormat, int32_t left, int32_t right,
                                          int32_t top, int32_t bottom) {
  ui::WindowContext ctx(this);
  wendrake::ScenarioConvertShrink(ctx, inFormat, outFormat, left, right, top, bottom);
}

void WindowMapData::BattleConvertCC2() {
  ui::WindowContext ctx(this);
  wendrake::BattleConvertCC2(ctx);
}

}  // namespace wendrake
