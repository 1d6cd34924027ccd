// What the two team-count patch windows share: the version list, the team-count list and the
// button "Apply Patch...", laid out alike for the Mac and the PC executable.
#pragma once

#include "platform/ui/window.h"
#include "utilities/teamcountpatch.h"

namespace wendrake {

class WindowTeamCountPatch : public ui::Window {
 public:
  // Runs the team-count patch with the window's selections.
  virtual void PushButton1_Action() = 0;

  // The texts and sizes in which the two windows differ.
  struct Look {
    const char* title;
    int width;
    int height;
    const char* heading;       // StaticText1
    const char* versionLabel;  // StaticText3
    const char* fileLabel;     // StaticText6
    int fileLabelSize;         // its text size: it must end before the version list
    int noteHeight;            // StaticText5
    int versionListSize;       // PopupMenu1's text size: its longest row must fit
    const PatchTarget& target;
  };

 protected:
  WindowTeamCountPatch(const char* className, const Look& look) : Window(className), look_(look) {}

  void Layout() override;
  void CreateControls() override { _CreateControls0(); }
  void _CreateControls0();
  // The patch for this window's target, with the selected rows of the two lists.
  void RunTeamCountPatch();

 private:
  const Look& look_;
};

}  // namespace wendrake
