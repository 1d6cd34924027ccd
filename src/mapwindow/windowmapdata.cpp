#include "mapwindow/windowmapdata.h"

namespace wendrake {

void WindowMapData::Layout() {
  ui::WindowAttributes a;
  a.menuBar = true;
  a.title = "Changing CC2-Map###-Data & CC3-*.txt-Files";
  a.width = 608;
  a.height = 578;
  a.resizable = true;
  a.minimizeButton = true;
  a.maximizeButton = true;
  applyAttributes(a);
}

}  // namespace wendrake
