#include "utilities/windowexepatch.h"

#include "shell/app.h"

namespace wendrake {

void WindowExePatch::Layout() {
  ui::WindowAttributes a;
  a.title = "Patching the executable file";
  a.width = 436;
  a.height = 214;
  a.menuBar = true;
  a.backdrop = CC2upperleftbackground();
  applyAttributes(a);
}

}  // namespace wendrake
