// The bridge builder window: one or two TGA images, each with the map position of its upper-left
// corner, saved as a new CC2 bridge file. Reached only from the CC2 textures window. Unlike the
// other graphics windows it keeps its choices in properties (BridgeState) between the clicks.
#pragma once

#include <cstdint>

#include "cc2graphics/bridgebuilder.h"
#include "platform/ui/window.h"

namespace wendrake {

class WindowBridge : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowBridge";
  // The shared instance: the open window, or a new one.
  static WindowBridge* instance() { return shared<WindowBridge>(); }
  WindowBridge() : Window(kClassName) {}

  // The properties: the chosen files, the number of images, the positions and the sizes.
  BridgeState& state() { return state_; }

  void PopupMenu1_Change();
  void PushButton1_Action();
  void EditFieldX1_LostFocus();
  void EditFieldX1_Close();
  void EditFieldY1_LostFocus();
  void EditFieldY1_Close();
  void PushButton2_Action();
  void EditFieldX2_LostFocus();
  void EditFieldX2_Close();
  void EditFieldY2_LostFocus();
  void EditFieldY2_Close();
  void PushButtonCancel_Action();
  void PushButtonSave_Action();

  // Lets the user pick the TGA of image n + 1 (n 0 or 1) and shows its size.
  void GetMyTARGAfile(int32_t n);
  // Takes the four position fields into the positions, each shown again as the number taken.
  void AdjustMyEditFields();
  // Writes the new bridge file from the properties.
  void SaveNewBridgeFile();

 protected:
  void Layout() override;
  void CreateControls() override { _CreateControls0(); }
  void Event_Open() override;
  // The position fields close with the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  void _CreateControls0();

  BridgeState state_;
};

}  // namespace wendrake
