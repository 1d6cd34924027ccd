#include "utilities/windowstriresedit.h"

#include "shell/app.h"

namespace wendrake {

void WindowStriResEdit::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("Edit the stri-Resource", 449, 447, CC2upperleftbackground(), false));
}

}  // namespace wendrake
