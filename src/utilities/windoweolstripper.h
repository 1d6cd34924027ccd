// The end-of-line converter: single text files and the game's folder tree between CR and CR LF.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

namespace wendrake {

class WindowEOLstripper : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowEOLstripper";
  static WindowEOLstripper* instance() { return shared<WindowEOLstripper>(); }
  WindowEOLstripper() : Window(kClassName) {}

  // Asks for one text file to give the line ends of `mode` (2 = CR only, 3 = CR LF).
  void AskForThisFile(int32_t mode);

 protected:
  void Layout() override;
};

}  // namespace wendrake
