// The interface tool: the CC2 interface archive to TGA images and back.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowIntrface : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowIntrface";
  // The shared instance: the open window, or a new one.
  static WindowIntrface* instance() { return shared<WindowIntrface>(); }
  WindowIntrface() : Window(kClassName) {}

 protected:
  void Layout() override;
};

}  // namespace wendrake
