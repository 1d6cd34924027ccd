// The interface tool: the CC2 interface archive to TGA images and back. Its state lies in its
// controls: the status text and the two progress bars the operations report in.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowIntrface : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowIntrface";
  // The shared instance: the open window, or a new one.
  static WindowIntrface* instance() { return shared<WindowIntrface>(); }
  WindowIntrface() : Window(kClassName) {}

  void PushButtonExtractIntrface_Action() { ExtractIntrfaceCC2(); }
  void PushButtonRebuildIntrface_Action() { RebuildIntrfaceCC2(); }

  // The two operations, run with this window's status text and progress bars.
  void RebuildIntrfaceCC2();
  void ExtractIntrfaceCC2();

 protected:
  void Layout() override;
  void CreateControls() override { _CreateControls0(); }
  void Event_Open() override;

 private:
  void _CreateControls0();
};

}  // namespace wendrake
