#include "utilities/windoweolstripper.h"

#include "platform/io/dialogs.h"

namespace wendrake {

void WindowEOLstripper::Layout() {
  auto a = ui::WindowAttributes::resizableDocument("CC2 EOL-Char-Adjusting", 440, 500);
  applyAttributes(a);
}

void WindowEOLstripper::AskForThisFile(int32_t mode) {
  (void)mode;
  FileRequest request;
  request.title = "Search a text file to change it's contents";
  request.prompt = "select a CC2 text file to convert it.";
  request.actionCaption = "Select";
  auto file = dialogs().openFile(request);
  if (!file || !file->exists() || file->isFolder()) return;
  // The conversion itself comes with the end-of-line converter.
}

}  // namespace wendrake
