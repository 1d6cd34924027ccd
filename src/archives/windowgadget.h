// The gadget tool: CC2 and CC3 gadget archives to TGA sets and back. Four buttons, each one run of
// its operation, and two controls for the numbering gap an extraction leaves for new images; the
// window keeps no state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/window.h"

namespace wendrake {

class WindowGadget : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowGadget";
  // The shared instance: the open window, or a new one.
  static WindowGadget* instance() { return shared<WindowGadget>(); }
  WindowGadget() : Window(kClassName) {}

  // "Extract CC2...", "Rebuild CC2...", "Extract CC3...", "Rebuild CC3...".
  void PushButton1_Action();
  void PushButton2_Action();
  void PushButton3_Action();
  void PushButton4_Action();

  // The operations, run with this window's gap settings, progress bar and status text.
  void CC2GadgetRebuild(int32_t version);
  void CC2GadgetExtract(int32_t version);
  static int32_t IdentifyGadgetVersion(const std::string& tag, int32_t firstByte);

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  void _CreateControls0();
};

}  // namespace wendrake
