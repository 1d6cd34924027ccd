// The editor of the game executable's 'stri' string resource.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowStriResEdit : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowStriResEdit";
  // The shared instance: the open window, or a new one.
  static WindowStriResEdit* instance() { return shared<WindowStriResEdit>(); }
  WindowStriResEdit() : Window(kClassName) {}

 protected:
  void Layout() override;
};

}  // namespace wendrake
