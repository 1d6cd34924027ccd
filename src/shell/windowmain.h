// The launcher: one button per tool window and the makers' line.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

// The launcher window, shared through instance(); its nine public actions each open one tool
// window, and _CreateControls0 binds them to the buttons.
class WindowMain : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowMain";
  static WindowMain* instance() { return shared<WindowMain>(); }
  WindowMain() : Window(kClassName) {}

  void PushButton1_Action();
  void PushButton2_Action();
  void PushButton3_Action();
  void PushButton4_Action();
  void PushButton5_Action();
  void PushButton6_Action();
  void PushButton7_Action();
  void PushButton8_Action();
  void PushButton9_Action();

 protected:
  void Layout() override;
  // Forwards to _CreateControls0, which builds the buttons and the makers' line.
  void CreateControls() override { _CreateControls0(); }
  void Event_Open() override;

 private:
  void _CreateControls0();
};

}  // namespace wendrake
