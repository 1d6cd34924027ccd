/*
 * Lays out the launcher as a fixed window with the CC2 backdrop, a column of nine buttons that
 * each open one tool window, and a grey makers' line below them. The buttons are built from a
 * table holding each one's name, top offset, caption and member-function pointer, and each
 * button's action calls its handler on this window. Event_Open replaces the title set in Layout
 * with one that carries the running version.
 */
#include "shell/windowmain.h"

#include "archives/windowgadget.h"
#include "archives/windowintrface.h"
#include "cc2graphics/windowtexture.h"
#include "latergraphics/windowcc3.h"
#include "mapwindow/windowmapdata.h"
#include "shell/app.h"
#include "utilities/windoweolstripper.h"
#include "utilities/windowexepatch.h"
#include "utilities/windowpcpatch.h"
#include "utilities/windowstriresedit.h"

namespace wendrake {

void WindowMain::Layout() {
  // The backdrop comes from the shared cache in app.cpp and is read there on first use.
  applyAttributes(ui::WindowAttributes::fixedTool("Wendrake v5.00", 228, 245, CC2upperleftbackground()));
}

void WindowMain::_CreateControls0() {
  struct Button {
    const char* name;
    int top;
    const char* caption;
    void (WindowMain::*handler)();
  };
  // The buttons sit 20 pixels apart starting at 30, each 16 high, so the last one ends at 206,
  // above the text line at 217.
  const Button buttons[] = {
      {"PushButton1", 30, "CC2/CC3-Gadgets...", &WindowMain::PushButton1_Action},
      {"PushButton2", 50, "CC2-Intrface...", &WindowMain::PushButton2_Action},
      {"PushButton3", 70, "Map-Convert/-Shrink/-Expand/-Rotate...", &WindowMain::PushButton3_Action},
      {"PushButton4", 90, "CC2-Txtr-Graphics...", &WindowMain::PushButton4_Action},
      {"PushButton5", 110, "CC3-CC5-RtB-Graphics...", &WindowMain::PushButton5_Action},
      {"PushButton6", 130, "Patching Mac-ZIVO...", &WindowMain::PushButton6_Action},
      {"PushButton7", 150, "Editing Mac-'stri'-Resource..", &WindowMain::PushButton7_Action},
      {"PushButton8", 170, "Patching CC2.exe...", &WindowMain::PushButton8_Action},
      {"PushButton9", 190, "Adjust CC2 EOL-char...", &WindowMain::PushButton9_Action},
  };
  for (const auto& b : buttons) {
    auto* button = add<ui::PushButton>(b.name, 0, ui::Rect{10, b.top, 210, 16}, b.caption);
    button->setFont({9});
    // The handler pointer is copied into the lambda, so each button keeps its own handler after
    // the table goes out of scope.
    button->onAction = [this, h = b.handler] { (this->*h)(); };
  }
  auto* line = add<ui::StaticText>("StaticText1", 0, ui::Rect{10, 217, 200, 20},
                                   "(c) Wendrake makers, 1999-2026", false);
  line->setFont({10});
  line->setTextColor(QColor(204, 204, 204));
}

void WindowMain::Event_Open() { setTitle("Wendrake " + gmGetAppVersionString()); }

void WindowMain::PushButton1_Action() { openToolWindow<WindowGadget>(); }
void WindowMain::PushButton2_Action() { openToolWindow<WindowIntrface>(); }
void WindowMain::PushButton3_Action() { openToolWindow<WindowMapData>(); }
void WindowMain::PushButton4_Action() { openToolWindow<WindowTexture>(); }
void WindowMain::PushButton5_Action() { openToolWindow<WindowCC3>(); }
void WindowMain::PushButton6_Action() { openToolWindow<WindowExePatch>(); }
void WindowMain::PushButton7_Action() { openToolWindow<WindowStriResEdit>(); }
void WindowMain::PushButton8_Action() { openToolWindow<WindowPCpatch>(); }
void WindowMain::PushButton9_Action() { openToolWindow<WindowEOLstripper>(); }

}  // namespace wendrake
