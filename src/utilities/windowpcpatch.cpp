#include "utilities/windowpcpatch.h"

#include "shell/app.h"

namespace wendrake {

void WindowPCpatch::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("Patching the file CC2.exe", 433, 216, CC2upperleftbackground()));
}

}  // namespace wendrake
