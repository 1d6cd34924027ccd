#include "cc2graphics/windowtexture.h"

#include "shell/app.h"

namespace wendrake {

void WindowTexture::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("CC2 Textures", 350, 345, CC2upperleftbackground()));
}

}  // namespace wendrake
