#include "archives/windowintrface.h"

#include "shell/app.h"

namespace wendrake {

void WindowIntrface::Layout() {
  ui::WindowAttributes a;
  a.title = "Intrface X/I";
  a.width = 339;
  a.height = 264;
  a.menuBar = true;
  a.backdrop = CC2upperleftbackground();
  applyAttributes(a);
}

}  // namespace wendrake
