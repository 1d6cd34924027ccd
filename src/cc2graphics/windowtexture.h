// The CC2 graphics tool: texture, map and roof files to and from 16-bit TGA images. Every choice
// lives in a control and is read when a button is pressed; the window keeps no state of its own.
#pragma once

#include <string>

#include "platform/ui/window.h"

namespace wendrake {

class WindowTexture : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowTexture";
  // The shared instance: the open window, or a new one.
  static WindowTexture* instance() { return shared<WindowTexture>(); }
  WindowTexture() : Window(kClassName) {}

  // The window's two heights: options folded away, and shown.
  static constexpr int kClosedHeight = 345;
  static constexpr int kOpenHeight = 448;

  // The action handlers: each reads the options it needs and calls one converter.
  void PushButton1_Action();
  void PushButton2_Action();
  void PushButton3_Action();
  void PushButton4_Action();
  void PushButton5_Action();
  void PushButton7_Action();
  void PushButton9_Action();
  void PushButton11_Action();
  void PushButton6_Action();
  void PushButton8_Action();
  void PushButton12_Action();
  void DisclosureTriangle1_Action();
  void PushButton10_Action();

  // The converters, run with this window's progress bar.
  void TxtrToTGA(const std::string& tag, bool bottomToTop, const std::string& kind);
  void TGAToTxtr(const std::string& tag, const std::string& kind);
  void RoofToTGA(const std::string& tag, bool bottomToTop, const std::string& kind, bool embedCoordinates);
  void TGAToRoof();

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  void _CreateControls0();
  // The orientation every export passes: bottom row first unless "TOP-to-BOTTOM" is selected.
  bool bottomToTop() const;
  // Whether the roof and bridge exports put each box's corner into the names.
  bool embedCoordinates() const;
};

}  // namespace wendrake
