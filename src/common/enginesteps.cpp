#include "common/enginesteps.h"

namespace wendrake {

bool usableInputFile(const FileItem& file) {
  return file.valid() && file.exists() && !file.isFolder() && file.isReadable();
}

std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt) {
  FileRequest open;
  open.title = title;
  open.prompt = prompt;
  open.actionCaption = "Select";
  open.filter = "special/any";
  auto input = ctx.dialogs().openFile(open);
  if (!input || !usableInputFile(*input)) return std::nullopt;
  return input;
}

}  // namespace wendrake
