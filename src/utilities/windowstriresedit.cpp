#include "utilities/windowstriresedit.h"

#include "shell/app.h"

namespace wendrake {

void WindowStriResEdit::Layout() {
  ui::WindowAttributes a;
  a.title = "Edit the stri-Resource";
  a.width = 449;
  a.height = 447;
  a.menuBar = false;
  a.backdrop = CC2upperleftbackground();
  applyAttributes(a);
}

}  // namespace wendrake
