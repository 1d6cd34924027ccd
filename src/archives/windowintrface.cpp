#include "archives/windowintrface.h"

#include "shell/app.h"

namespace wendrake {

void WindowIntrface::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("Intrface X/I", 339, 264, CC2upperleftbackground()));
}

}  // namespace wendrake
