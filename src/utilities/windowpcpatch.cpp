#include "utilities/windowpcpatch.h"

#include "shell/app.h"

namespace wendrake {

void WindowPCpatch::Layout() {
  ui::WindowAttributes a;
  a.title = "Patching the file CC2.exe";
  a.width = 433;
  a.height = 216;
  a.menuBar = true;
  a.backdrop = CC2upperleftbackground();
  applyAttributes(a);
}

}  // namespace wendrake
