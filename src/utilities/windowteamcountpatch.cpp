/*
 * Builds and runs the team-count patch window that the Mac and PC windows share, taking every
 * difference from the Look passed at construction. Layout sizes the window from the Look.
 * _CreateControls0 fills the version list from the target's rows and preselects the factory team
 * row. The button's handler is left to the subclass; the PC subclass calls RunTeamCountPatch,
 * which passes both selected rows to TeamCountPatch.
 */
#include "utilities/windowteamcountpatch.h"

#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

namespace {
using ui::Rect;
const QColor kLight(0xEE, 0xEE, 0xEE);
const QColor kMiddle(0xCC, 0xCC, 0xCC);
const QColor kDim(0xAA, 0xAA, 0xAA);
}  // namespace

void WindowTeamCountPatch::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool(look_.title, look_.width, look_.height, CC2upperleftbackground()));
}

void WindowTeamCountPatch::_CreateControls0() {
  addLabel("StaticText1", 0, Rect{13, 14, 402, 48}, look_.heading, true, 14, kLight)->setAlignment(Qt::AlignHCenter);
  addLabel("StaticText3", 0, Rect{20, 67, 184, 22}, look_.versionLabel, true, 12, kLight);
  addLabel("StaticText4", 0, Rect{20, 110, 196, 35}, "increase/decrease number of team entries:", true, 12, kMiddle);
  addLabel("StaticText5", 0, Rect{20, 143, 350, look_.noteHeight},
        "(original value = 133 teams, counted from 0 .. 132,\rmaximum of entries = 149 teams)", true, 10, kDim);
  auto* versions = add<ui::PopupMenu>("PopupMenu1", 0, Rect{195, 63, 220, 20});
  versions->setFont({look_.versionListSize});
  // The rows come from the target in order, so the selected version row is an index into
  // look_.target.versionRows.
  for (const char* row : look_.target.versionRows) versions->addRow(row);
  versions->setSelectedRow(0);
  addLabel("StaticText6", 0, Rect{20, 80, 230, 25}, look_.fileLabel, false, look_.fileLabelSize, kDim);
  auto* teams = add<ui::PopupMenu>("PopupMenu2", 0, Rect{216, 120, 199, 20});
  for (const auto& row : teamCountRows()) teams->addRow(row);
  teams->setSelectedRow(kFactoryTeamRow);
  auto* apply = add<ui::PushButton>("PushButton1", 0, Rect{141, 179, 138, 20}, "Apply Patch...");
  apply->setDefault(true);
  // The action is virtual, so each subclass decides what the button does.
  apply->onAction = [this] { PushButton1_Action(); };
}

void WindowTeamCountPatch::RunTeamCountPatch() {
  // Both lists are read before the first dialog opens, the team count first.
  const int teamRow = control<ui::PopupMenu>("PopupMenu2")->selectedRow();
  const int versionRow = control<ui::PopupMenu>("PopupMenu1")->selectedRow();
  ui::WindowContext ctx(this);
  TeamCountPatch(ctx, look_.target, teamRow, versionRow);
}

}  // namespace wendrake
