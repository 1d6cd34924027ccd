#include "archives/windowgadget.h"

#include "shell/app.h"

namespace wendrake {

void WindowGadget::Layout() {
  ui::WindowAttributes a;
  a.title = "CC2/CC3 Gadget X/I";
  a.width = 352;
  a.height = 250;
  a.menuBar = true;
  a.backdrop = CC2upperleftbackground();
  applyAttributes(a);
}

}  // namespace wendrake
