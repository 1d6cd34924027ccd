/*
 * Builds the plain map generator window: a fixed tool window of grey labels, drop-downs for file
 * form, size in deployment tiles, default elevation and default terrain, and a Generate button.
 * Each time the window opens, Event_Open refills the size and elevation drop-downs, so that a
 * row's index equals the number it shows. The button reads every drop-down's selected row and
 * passes the rows as plain numbers to the shared generator, with the form row shifted into a
 * format code. The generator gets its header indicator through a callback into the map tool
 * window.
 */
#include "mapdata/windowgenerate.h"

#include "mapdata/mapdatagenerate.h"
#include "mapwindow/windowmapdata.h"
#include "platform/io/textnumber.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

namespace {
using ui::Rect;
const QColor kLightGrey(0xCC, 0xCC, 0xCC);
}  // namespace

void WindowGenerate::Layout() {
  applyAttributes(
      ui::WindowAttributes::fixedTool("Generate Map-Data file", 300, 262, CC2upperleftbackground(), false));
}

void WindowGenerate::_CreateControls0() {
  // Every label gets size 12 and the light grey. The label is returned so that a caller can still
  // change it, as the size note does when it drops to 10.
  auto label = [&](const char* name, Rect r, const char* t, bool multiline = false) {
    auto* l = add<ui::StaticText>(name, 0, r, t, multiline);
    l->setFont({12});
    l->setTextColor(kLightGrey);
    return l;
  };
  // Each list below holds rows that do not fit it in the built-in faces even at 8 pixels. The labels
  // end where their texts end, and each list takes the room up to the next control or the window's
  // margin, at the largest size at which all its rows fit there (smaller would be hard to read).
  label("StaticText1", Rect{14, 28, 70, 20}, "File format:");
  auto* form = add<ui::PopupMenu>("PopupMenu1", 0, Rect{86, 28, 207, 20});
  form->setFont({8});
  // Row order matters: PushButton1_Action turns rows 0, 1 and 2 into format codes 2, 3 and 4.
  for (const char* row : {"CloseCombat 2", "CC3", "CC4/CC5/CCM/RtB/CoI/CCMT/CC:WaR/CC:TLD"}) form->addRow(row);
  form->setSelectedRow(0);
  label("StaticText2", Rect{14, 65, 34, 20}, "Size:");
  label("StaticText3", Rect{14, 90, 266, 43}, "(counted in deployment tiles \r (deployment tile = 120x120 pixels))", true)
      ->setFont({10});
  add<ui::PopupMenu>("PopupMenuGenerateX", 0, Rect{48, 65, 110, 20})->setFont({8});
  label("StaticText4", Rect{160, 65, 10, 20}, "x");
  add<ui::PopupMenu>("PopupMenuGenerateY", 0, Rect{171, 65, 120, 20})->setFont({9});
  label("StaticText5", Rect{14, 139, 110, 20}, "Default elevation:");
  add<ui::PopupMenu>("PopupMenuGenerateElevation", 0, Rect{126, 139, 165, 20})->setFont({8});
  label("StaticText6", Rect{14, 171, 97, 20}, "Default terrain:");
  auto* terrain = add<ui::PopupMenu>("PopupMenuGenerateTerrain", 0, Rect{113, 171, 178, 20});
  terrain->setFont({9});
  // The generator gets the row index, not the number in the row's text. For example, "255 -
  // <illegal value>" is passed as 9, and "Veln's special Dirt/Sand" as 14.
  for (const char* row : {"0 - Grass", "1 - High Grass", "2 - Dirt", "3 - Plowed", "4 - Mud", "5 - Marsh",
                          "6 - Shallow Water", "7 - Deep Water", "8 - Bush", "255 - <illegal value>",
                          "NEW - <text instead of number>", "Veln's special Dirt/Stone",
                          "Veln's special Dirt/Stone rubble", "Veln's Dirt/more Stone rubble",
                          "Veln's special Dirt/Sand"})
    terrain->addRow(row);
  terrain->setSelectedRow(0);
  auto* generate = add<ui::PushButton>("PushButton1", 0, Rect{105, 215, 90, 20}, "Generate...");
  generate->setDefault(true);
  generate->onAction = [this] { PushButton1_Action(); };
  add<ui::ProgressBar>("ProgressBar1", 0, Rect{8, 242, 283, 12})->setVisible(false);
}

void WindowGenerate::Event_Open() {
  auto* x = control<ui::PopupMenu>("PopupMenuGenerateX");
  auto* y = control<ui::PopupMenu>("PopupMenuGenerateY");
  auto* elevation = control<ui::PopupMenu>("PopupMenuGenerateElevation");
  // The rows are cleared first because each open appends them again. Without this, a second open
  // would give 512 rows, and the defaults set below would still point at the first copy.
  for (auto* list : {x, y, elevation}) list->deleteAllRows();
  auto sizeRow = [](int n) {
    switch (n) {
      case 0: return std::string(" - empty file");
      case 19: return std::string(" - CC2 maximum");
      case 30: return std::string(" - CC3 maximum");
      case 40: return std::string(" - RtB size");
      case 120: return std::string(" - Tarnholm's 3x3");
      case 160: return std::string(" - CCM's BIGs");
      default: return std::string();
    }
  };
  auto elevationRow = [](int n) {
    switch (n) {
      case 0: return std::string(" - not recommended");
      case 10: return std::string(" - recommended CC2 minimum");
      case 40: return std::string(" - recommended CC2 maximum");
      default: return std::string();
    }
  };
  // Row n begins with n, for n = 0..255, so selectedRow() is the value itself. For example, row 0
  // gives an empty file and row 19 the CC2 maximum.
  for (int n = 0; n <= 255; ++n) {
    x->addRow(decimal(n) + sizeRow(n));
    y->addRow(decimal(n) + sizeRow(n));
    elevation->addRow(decimal(n) + elevationRow(n));
  }
  // The defaults are a 10 x 10 map, which is 1200 x 1200 pixels at 120 pixels per tile, at
  // elevation 20.
  x->setSelectedRow(10);
  y->setSelectedRow(10);
  elevation->setSelectedRow(20);
}

void WindowGenerate::PushButton1_Action() {
  auto row = [&](const char* name) { return control<ui::PopupMenu>(name)->selectedRow(); };
  const int32_t width = row("PopupMenuGenerateX");
  const int32_t height = row("PopupMenuGenerateY");
  const int32_t form = row("PopupMenu1");
  const int32_t elevation = row("PopupMenuGenerateElevation");
  const int32_t terrain = row("PopupMenuGenerateTerrain");
  // Adding 2 maps the form row to a format code: "CloseCombat 2" (row 0) becomes 2 and the CC3 row
  // becomes 3.
  MapDataGenerate(width, height, form + 2, elevation, terrain);
}

void WindowGenerate::MapDataGenerate(int32_t sizeX, int32_t sizeY, int32_t format, int32_t elevation,
                                     int32_t terrainRow) {
  // The engine reports through this window's context, which includes its progress bar and its
  // messages.
  ui::WindowContext ctx(this);
  // The header indicator is the map tool window's; asking for it opens that window if it was closed.
  wendrake::MapDataGenerate(ctx, sizeX, sizeY, format, elevation, terrainRow,
                            [](int32_t code) { return WindowMapData::instance()->GetMapDataHeaderIndicator(code); });
}

}  // namespace wendrake
