#include "platform/io/dialogs.h"

#include <algorithm>
#include <cstdlib>

#include "platform/io/filewords.h"

namespace wendrake {

namespace {
Dialogs* installed = nullptr;

// The windows that ask, innermost last; nullptr where a handler names none.
std::vector<DialogOwner*>& asking() {
  static std::vector<DialogOwner*> windows;
  return windows;
}
}  // namespace

AskingWindow::AskingWindow(DialogOwner* owner) { asking().push_back(owner); }

AskingWindow::~AskingWindow() { asking().pop_back(); }

DialogOwner* AskingWindow::current() {
  const auto& windows = asking();
  const auto it = std::find_if(windows.rbegin(), windows.rend(), [](DialogOwner* w) { return w != nullptr; });
  return it == windows.rend() ? nullptr : *it;
}

void AskingWindow::gone(const DialogOwner* owner) {
  std::replace_if(asking().begin(), asking().end(), [owner](DialogOwner* w) { return w == owner; }, nullptr);
}

std::optional<FileItem> OwnedDialogs::openFile(const FileRequest& request) const {
  const AskingWindow asking(owner_);
  return dialogs().openFile(request);
}

std::optional<FileItem> OwnedDialogs::saveFile(const FileRequest& request) const {
  const AskingWindow asking(owner_);
  return dialogs().saveFile(request);
}

std::optional<FileItem> OwnedDialogs::selectFolder(const FileRequest& request) const {
  const AskingWindow asking(owner_);
  return dialogs().selectFolder(request);
}

void OwnedDialogs::message(const std::string& text) const {
  const AskingWindow asking(owner_);
  // What the run's account holds that no message said yet (a temporary file a give-up could not remove)
  // ends the run's next message, so that the files the run left are named where the user reads what
  // happened. It leaves the account only once the box was shown: where memory is refused while the
  // words are made or shown, it waits for the words that end the run.
  RunAccount::Reading due;
  dialogs().message(joinSentences({text, due.words()}));
  due.said();
}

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
