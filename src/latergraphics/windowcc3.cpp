#include "latergraphics/windowcc3.h"

#include "shell/app.h"

namespace wendrake {

void WindowCC3::Layout() {
  ui::WindowAttributes a;
  a.title = "CC3 Graphics";
  a.width = 350;
  a.height = 298;
  a.menuBar = true;
  a.backdrop = CC4upperleftbackground();
  applyAttributes(a);
}

}  // namespace wendrake
