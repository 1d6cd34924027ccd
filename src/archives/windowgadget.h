// The gadget tool: CC2 and CC3 gadget archives to TGA sets and back.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowGadget : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowGadget";
  // The shared instance: the open window, or a new one.
  static WindowGadget* instance() { return shared<WindowGadget>(); }
  WindowGadget() : Window(kClassName) {}

 protected:
  void Layout() override;
};

}  // namespace wendrake
