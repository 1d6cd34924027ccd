// The later games' graphics tool: single-image files, roof files and image archives to and from TGA images.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowCC3 : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowCC3";
  // The shared instance: the open window, or a new one.
  static WindowCC3* instance() { return shared<WindowCC3>(); }
  WindowCC3() : Window(kClassName) {}

 protected:
  void Layout() override;
};

}  // namespace wendrake
