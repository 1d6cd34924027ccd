// Who made the tools, with whose help, where more tools are, and which version runs.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowAbout : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowAbout";
  static WindowAbout* instance() { return shared<WindowAbout>(); }
  WindowAbout() : Window(kClassName) {}

  // The credits text: 36 lines separated by carriage returns.
  static std::string creditsText();

 protected:
  void Layout() override;
  void CreateControls() override { _CreateControls0(); }
  void Event_Open() override;
  void Event_Resized() override;

 private:
  void _CreateControls0();
};

}  // namespace wendrake
