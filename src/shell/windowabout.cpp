/*
 * Shows the about window: a fixed credits text in one static label that fills the window, and a
 * version label laid over its lower right corner. Layout sets the window's attributes and
 * _CreateControls0 builds both labels. Event_Open replaces the placeholder version with the
 * running one. Event_Resized keeps the credits' margins and moves the version label with the
 * window's edges.
 */
#include "shell/windowabout.h"

#include "shell/app.h"

namespace wendrake {

// Puts one carriage return between each pair of lines and none after the last; an empty entry
// gives a blank line, that is, two CRs in a row.
std::string WindowAbout::creditsText() {
  static const char* const lines[] = {
      "Wendrake - tools for people who make and adapt maps, graphics and scenarios for Close Combat 2.",
      "Written over several winters for the Mac and the PC versions of the game; the map and graphics",
      "tools that others made for the PC versions of the later games showed the way and inspired these.",
      "",
      "Thanks to:",
      "   Quartermaster Moss - for the catalogue of the game's files",
      "   Old Lantern - for the first descriptions of the map file formats",
      "   Red Heron - for the notes on the graphics file formats",
      "   Tin Drummer - for the roof file tools",
      "   Field Clerk - for advice on the later games' archives",
      "   Marsh Warden - for the terrain element tables",
      "   Gravel Scout - for the element tables from the later games to CC2",
      "   Bridge Keeper - for the how-to on bridge files",
      "   Night Signaller - for the how-to texts on scenarios",
      "   Copper Owl - for advice on the BTD files",
      "   Quiet Sapper - for the encouragement when it was needed",
      "   Long Ranger - for testing every release",
      "   Hill Surveyor - for testing on the biggest maps",
      "",
      "For drawing maps on the Mac, see the map editor by another author:",
      "   www.example.org/mac-map-editor",
      "",
      "More tools by the same makers, for the Mac and the PC versions of the game:",
      "   Team Roster Editor",
      "   Unit Picture Viewer",
      "   Sound Bank Unpacker",
      "   Campaign Date Changer",
      "   Battle Log Reader",
      "   Map Preview Maker",
      "   Font Patcher",
      "   www.example.org/wendrake",
      "   www.example.net/cc2-tools",
      "   www.example.com/cc-mods",
      "",
      "Wendrake (c) the Wendrake makers, 1999-2004 and 2025-2026",
      "Contact: wendrake@example.org",
  };
  std::string text;
  for (const char* line : lines) {
    if (!text.empty()) text += '\r';
    text += line;
  }
  return text;
}

void WindowAbout::Layout() {
  auto a = ui::WindowAttributes::resizableDocument("About Wen-drake", 640, 489);
  a.menuBar = true;
  applyAttributes(a);
}

void WindowAbout::_CreateControls0() {
  auto* credits = add<ui::StaticText>("StaticText1", 0, ui::Rect{11, 6, 620, 479}, creditsText(), true);
  credits->setFont({12, false, false, "Times"});
  // 36 lines in 479 pixels: the classic Mac's tight line spacing for Times at 12.
  credits->setLineSpacing(13);
  // The version label lies over the lower right corner of the credits.
  auto* version = add<ui::StaticText>("StaticText4", 0, ui::Rect{530, 441, 86, 20}, "v5.00", false);
  version->setFont({12, true});
  version->setTextColor(QColor(0, 0, 128));
  // Raising puts the version label above the credits label, which was added first and covers the
  // same corner.
  version->widget()->raise();
}

// Overwrites the "v5.00" set at creation with the running version each time the window opens.
void WindowAbout::Event_Open() { control<ui::StaticText>("StaticText4")->setText(gmGetAppVersionString()); }

void WindowAbout::Event_Resized() {
  const int w = contentWidth();
  const int h = contentHeight();
  auto* credits = control<ui::StaticText>("StaticText1");
  auto* version = control<ui::StaticText>("StaticText4");
  // The right and bottom margins equal the credits' left and top offsets: at width 640 with left
  // 11, the label is 640 - 22 = 618 wide.
  credits->setWidth(w - 2 * credits->bounds().left);
  credits->setHeight(h - 2 * credits->bounds().top);
  // Below 130 pixels the label is pinned at fixed positions instead of following the edges: width
  // 640 puts its left at 640 - 110 = 530, while width 100 puts it at 30.
  version->setLeft(w >= 130 ? w - 110 : 30);
  version->setTop(h >= 130 ? h - 50 : 100);
}

}  // namespace wendrake
