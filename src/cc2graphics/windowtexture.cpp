#include "cc2graphics/windowtexture.h"

#include "shell/app.h"

namespace wendrake {

void WindowTexture::Layout() {
  ui::WindowAttributes a;
  a.title = "CC2 Textures";
  a.width = 350;
  a.height = 345;
  a.menuBar = true;
  a.backdrop = CC2upperleftbackground();
  applyAttributes(a);
}

}  // namespace wendrake
