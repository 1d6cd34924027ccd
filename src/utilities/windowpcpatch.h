// The team-count patch for a copy of the PC game executable "CC2.exe".
#pragma once

#include "utilities/windowteamcountpatch.h"

namespace wendrake {

class WindowPCpatch : public WindowTeamCountPatch {
 public:
  static constexpr const char* kClassName = "WindowPCpatch";
  // The shared instance: the open window, or a new one.
  static WindowPCpatch* instance() { return shared<WindowPCpatch>(); }
  WindowPCpatch();

  void PushButton1_Action() override { RunTeamCountPatch(); }
};

}  // namespace wendrake
