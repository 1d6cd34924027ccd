// The plain map generator window: size, form, elevation and terrain of a new map data file.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

namespace wendrake {

class WindowGenerate : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowGenerate";
  static WindowGenerate* instance() { return shared<WindowGenerate>(); }
  WindowGenerate() : Window(kClassName) {}

  void PushButton1_Action();
  void MapDataGenerate(int32_t sizeX, int32_t sizeY, int32_t format, int32_t elevation, int32_t terrainRow);

 protected:
  void Layout() override;
  void CreateControls() override { _CreateControls0(); }
  void Event_Open() override;

 private:
  void _CreateControls0();
};

}  // namespace wendrake
