// The later games' graphics tool: single-image files, roof files and image archives to and from
// TGA images. Every choice lives in a control and is read when a button is pressed; the window
// keeps no state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/window.h"

namespace wendrake {

class WindowCC3 : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowCC3";
  // The shared instance: the open window, or a new one.
  static WindowCC3* instance() { return shared<WindowCC3>(); }
  WindowCC3() : Window(kClassName) {}

  // The window's two heights: options folded away, and shown.
  static constexpr int kClosedHeight = 298;
  static constexpr int kOpenHeight = 368;

  // The action handlers: each reads the orientation if it exports and calls one converter.
  void PushButton1_Action();
  void PushButton2_Action();
  void PushButton3_Action();
  void PushButton4_Action();
  void PushButton6_Action();
  void PushButton7_Action();
  void PushButton8_Action();
  void PushButton9_Action();
  void DisclosureTriangle1_Action();
  void PushButton5_Action();
  void PushButton10_Action();
  void PushButton11_Action();
  void PushButtonCC3txtfExtract_Action();
  void PushButtonCC3txtfRebuild_Action();

  // The converters, run with this window's progress bar.
  void CC3TxtrToTGA(const std::string& tag, bool bottomToTop, const std::string& kind);
  void CC3RoofsToTGA(bool bottomToTop, const std::string& ext);
  void CC4ImagesToTGA(bool bottomToTop, const std::string& ext);
  void TGAtoCC3Txtr(const std::string& tag, const std::string& kind);
  void CC3fxImagesToTGA(bool bottomToTop, const std::string& ext);
  void TGAtoCCImagesOrTEX(int32_t archiveKind, const std::string& archiveName);

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  void _CreateControls0();
  // The orientation every export passes: bottom row first unless "TOP-to-BOTTOM" is selected.
  bool bottomToTop() const;
};

}  // namespace wendrake
