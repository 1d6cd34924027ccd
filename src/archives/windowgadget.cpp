#include "archives/windowgadget.h"

#include "shell/app.h"

namespace wendrake {

void WindowGadget::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("CC2/CC3 Gadget X/I", 352, 250, CC2upperleftbackground()));
}

}  // namespace wendrake
