// The desktop's dialogs: modal file dialogs with title, prompt, action caption, suggested name and
// kind filter, and modal message boxes.
#pragma once

#include "platform/io/dialogs.h"

class QFileDialog;

namespace wendrake::ui {

class QtDialogs : public Dialogs {
 public:
  std::optional<FileItem> openFile(const FileRequest& request) override;
  std::optional<FileItem> saveFile(const FileRequest& request) override;
  std::optional<FileItem> selectFolder(const FileRequest& request) override;
  void message(const std::string& text) override;

 private:
  std::optional<FileItem> run(QFileDialog& dialog, DialogKind kind, const FileRequest& request);
  DialogFolders folders_;
};

}  // namespace wendrake::ui
