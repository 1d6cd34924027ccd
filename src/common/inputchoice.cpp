/*
 * Shows the open-file dialog for any file, returning the chosen item only where it exists, is no
 * folder and is readable.
 */
#include "common/inputchoice.h"

namespace wendrake {

std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt) {
  FileRequest open;
  open.title = title;
  open.prompt = prompt;
  open.actionCaption = "Select";
  open.filter = "special/any";
  auto input = ctx.dialogs().openFile(open);
  if (!input || !input->exists() || input->isFolder() || !input->isReadable()) return std::nullopt;
  return input;
}

}  // namespace wendrake
