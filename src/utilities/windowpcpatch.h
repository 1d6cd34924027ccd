// The team-count patch for a copy of the PC game executable.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowPCpatch : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowPCpatch";
  // The shared instance: the open window, or a new one.
  static WindowPCpatch* instance() { return shared<WindowPCpatch>(); }
  WindowPCpatch() : Window(kClassName) {}

 protected:
  void Layout() override;
};

}  // namespace wendrake
