// The team-count patch for a copy of the Mac game executable.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowExePatch : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowExePatch";
  // The shared instance: the open window, or a new one.
  static WindowExePatch* instance() { return shared<WindowExePatch>(); }
  WindowExePatch() : Window(kClassName) {}

 protected:
  void Layout() override;
};

}  // namespace wendrake
