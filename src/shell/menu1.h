// The application's one menu bar: File (every tool, the end-of-line submenu, Quit) and Edit (five
// editing commands, built disabled, and About).
#pragma once

#include "platform/ui/menus.h"

namespace wendrake {

class Menu1 : public ui::MenuBar {
 public:
  // The one instance, built on the first request.
  static Menu1* instance();
  static void release();

  Menu1();
  void Untitled1();  // the File menu
  void Untitled2();  // the Edit menu
};

}  // namespace wendrake
