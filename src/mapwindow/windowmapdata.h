// The map tool window: the six pages from which every map conversion, crop, expansion,
// transposition and join starts, and the state its engines share.
#pragma once

#include "mapwindow/mapwindowstate.h"
#include "platform/ui/window.h"

namespace wendrake {

class WindowMapData : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowMapData";
  static WindowMapData* instance() { return shared<WindowMapData>(); }
  WindowMapData() : Window(kClassName) {}

  MapWindowState& state() { return state_; }

 protected:
  void Layout() override;

 private:
  MapWindowState state_;
};

}  // namespace wendrake
