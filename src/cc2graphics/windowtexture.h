// The CC2 graphics tool: texture, map and roof files to and from 16-bit TGA images.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowTexture : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowTexture";
  // The shared instance: the open window, or a new one.
  static WindowTexture* instance() { return shared<WindowTexture>(); }
  WindowTexture() : Window(kClassName) {}

 protected:
  void Layout() override;
};

}  // namespace wendrake
