#include "utilities/windowexepatch.h"

#include "shell/app.h"

namespace wendrake {

void WindowExePatch::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("Patching the executable file", 436, 214, CC2upperleftbackground()));
}

}  // namespace wendrake
