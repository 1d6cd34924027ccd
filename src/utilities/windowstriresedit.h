// The editor of the game executable's 'stri' string resource: load it into the list, edit the
// strings in place, write them back into a file's resource fork, export them as text.
#pragma once

#include "platform/ui/window.h"

namespace wendrake {

class WindowStriResEdit : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowStriResEdit";
  // The shared instance: the open window, or a new one.
  static WindowStriResEdit* instance() { return shared<WindowStriResEdit>(); }
  WindowStriResEdit() : Window(kClassName) {}

  void PushButtonLoad_Action() { LoadStriResource(); }
  void PushButtonSave_Action() { SaveStriResource(); }
  void PushButtonExport_Action() { ExportStriResource(); }
  void CheckBoxControlEditable_Action();

  void LoadStriResource();
  void SaveStriResource();
  void ExportStriResource();

 protected:
  void Layout() override;
  void CreateControls() override { _CreateControls0(); }

 private:
  void _CreateControls0();
};

}  // namespace wendrake
