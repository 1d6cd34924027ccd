// The end-of-line converter window: converts the game's text files between CR and CR LF line ends,
// a whole folder tree chosen by its radio buttons and check boxes, or single files from the File
// menu, and lists every file it handled with its outcome.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/window.h"
#include "platform/ui/windowcontext.h"
#include "utilities/eolfoldertree.h"

namespace wendrake {

class WindowEOLstripper : public ui::Window {
 public:
  static constexpr const char* kClassName = "WindowEOLstripper";
  static WindowEOLstripper* instance() { return shared<WindowEOLstripper>(); }
  WindowEOLstripper() : Window(kClassName), context_(this) {}

  void PushButtonStripLF_Action() { AskForThisFolder(2); }
  void PushButtonAddLF_Action() { AskForThisFolder(3); }

  // `mode` is the line end written: 2 = CR only, 3 = CR LF.
  void ScanFolder(const std::string& parentName, const FileItem* folder, int32_t mode);
  bool ConvertTextFile(const FileItem* file, int32_t mode);
  void AskForThisFolder(int32_t mode);
  void AskForThisFile(int32_t mode);

  // The file choice of the radio buttons and check boxes as they stand.
  EolFileChoice fileChoice() const;

 protected:
  void Layout() override;
  void CreateControls() override { _CreateControls0(); }
  void Event_Resized() override;

 private:
  void _CreateControls0();

  ui::WindowContext context_;
};

}  // namespace wendrake
