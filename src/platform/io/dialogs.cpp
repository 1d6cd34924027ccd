#include "platform/io/dialogs.h"

namespace wendrake {

namespace {
Dialogs* installed = nullptr;
}  // namespace

Dialogs& dialogs() {
  static ScriptedDialogs standIn;
  return installed ? *installed : standIn;
}

void setDialogs(Dialogs* d) { installed = d; }

std::optional<FileItem> ScriptedDialogs::next(DialogKind kind, const FileRequest& request) {
  requests.push_back(DialogRecord{kind, request});
  if (answers_.empty()) {
    ++unanswered;
    return std::nullopt;
  }
  auto answer = answers_.front();
  answers_.pop_front();
  if (!answer) return std::nullopt;
  return FileItem(*answer);
}

std::optional<FileItem> ScriptedDialogs::openFile(const FileRequest& request) {
  return next(DialogKind::OpenFile, request);
}
std::optional<FileItem> ScriptedDialogs::saveFile(const FileRequest& request) {
  return next(DialogKind::SaveFile, request);
}
std::optional<FileItem> ScriptedDialogs::selectFolder(const FileRequest& request) {
  return next(DialogKind::Folder, request);
}

}  // namespace wendrake
