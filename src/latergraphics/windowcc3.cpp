#include "latergraphics/windowcc3.h"

#include "shell/app.h"

namespace wendrake {

void WindowCC3::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("CC3 Graphics", 350, 298, CC4upperleftbackground()));
}

}  // namespace wendrake
