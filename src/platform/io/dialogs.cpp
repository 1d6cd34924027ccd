#include "platform/io/dialogs.h"

#include <cstdlib>

namespace wendrake {

namespace {
Dialogs* installed = nullptr;
}  // namespace

Dialogs& dialogs() {
  static ScriptedDialogs standIn;
  return installed ? *installed : standIn;
}

void setDialogs(Dialogs* d) { installed = d; }

std::string DialogFolders::startFolder(const FileRequest& request) const {
  if (!request.folder.empty()) return request.folder;
  if (!last_.empty()) return last_;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

void DialogFolders::chosen(DialogKind kind, const FileItem& item) {
  last_ = kind == DialogKind::Folder ? item.absolutePath() : item.parent().absolutePath();
}

std::optional<FileItem> ScriptedDialogs::next(DialogKind kind, const FileRequest& request) {
  requests.push_back(DialogRecord{kind, request});
  if (whileOpen) whileOpen(requests.back());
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
