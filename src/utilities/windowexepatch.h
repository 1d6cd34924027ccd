// The team-count patch for a copy of the Mac game executable "A Bridge Too Far".
#pragma once

#include "utilities/windowteamcountpatch.h"

namespace wendrake {

class WindowExePatch : public WindowTeamCountPatch {
 public:
  static constexpr const char* kClassName = "WindowExePatch";
  // The shared instance: the open window, or a new one.
  static WindowExePatch* instance() { return shared<WindowExePatch>(); }
  WindowExePatch();

  void PushButton1_Action() override { PatchMacEXE(); }
  void PatchMacEXE() { RunTeamCountPatch(); }
};

}  // namespace wendrake
