// A small window with the help text on converting and cropping roof files.
#pragma once

#include <string>

#include "platform/ui/window.h"

namespace wendrake {

class WindowHelpRoofConvert : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowHelpRoofConvert";
  static WindowHelpRoofConvert* instance() { return shared<WindowHelpRoofConvert>(); }
  WindowHelpRoofConvert() : Window(kClassName) {}

  static std::string helpText();

 protected:
  void Layout() override;
  void CreateControls() override { _CreateControls0(); }
  void Event_Resized() override;

 private:
  void _CreateControls0();
};

}  // namespace wendrake
