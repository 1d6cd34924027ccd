// Modal dialogs behind one interface: open-file, save-file and folder requests and message boxes.
// The application installs the desktop implementation; tests install ScriptedDialogs, which replays
// queued answers and records every request and message.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/fileitem.h"

namespace wendrake {

struct FileRequest {
  std::string title;
  std::string prompt;
  std::string actionCaption;
  std::string suggestedName;
  std::string filter;  // kind names joined by ";", empty for no filter
  // The folder the dialog starts in. A save dialog whose output derives from an input passes the
  // input's folder; empty: the folder last used in this run.
  std::string folder;
  // A save dialog for an engine that refuses an existing file says false: the dialog then does not
  // offer to replace one, which the engine would refuse after the user agreed.
  bool offersReplacing = true;
};

enum class DialogKind { OpenFile, SaveFile, Folder };

// A window that dialogs and boxes open over. Engines only pass it on; the desktop's dialogs know the
// window behind it.
class DialogOwner {
 public:
  virtual ~DialogOwner() = default;
};

// The window that asks: every dialog and box shown while one of these lives belongs to its window and
// opens over it, whatever window the system holds active at that moment (none, right after a file
// dialog closed). nullptr leaves the window of an enclosing one.
class AskingWindow {
 public:
  explicit AskingWindow(DialogOwner* owner);
  ~AskingWindow();
  AskingWindow(const AskingWindow&) = delete;
  AskingWindow& operator=(const AskingWindow&) = delete;

  // The window of the innermost one that names a window; nullptr where none does.
  static DialogOwner* current();
  // A window going away is asked for by no one any more.
  static void gone(const DialogOwner* owner);
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Each returns the chosen item, or nothing when the user cancelled.
  virtual std::optional<FileItem> openFile(const FileRequest& request) = 0;
  virtual std::optional<FileItem> saveFile(const FileRequest& request) = 0;
  virtual std::optional<FileItem> selectFolder(const FileRequest& request) = 0;
  // A modal message box with one OK button.
  virtual void message(const std::string& text) = 0;
};

// Where the desktop's file dialogs start: a request's own folder, else the folder last used in this
// run, else the user's home folder. Kept apart from the dialogs so that the rule is testable.
class DialogFolders {
 public:
  std::string startFolder(const FileRequest& request) const;
  // Remembers where the user went: the chosen file's folder, or a chosen folder itself.
  void chosen(DialogKind kind, const FileItem& item);

 private:
  std::string last_;
};

// The dialogs every window and engine uses. Until something is installed, a ScriptedDialogs with
// no answers stands in (every dialog cancelled).
Dialogs& dialogs();
// Installs `d` (not owned); nullptr restores the stand-in.
void setDialogs(Dialogs* d);

// The dialogs as one window asks for them: each opens over `owner` (nullptr: the window that asks
// already).
class OwnedDialogs {
 public:
  explicit OwnedDialogs(DialogOwner* owner) : owner_(owner) {}
  std::optional<FileItem> openFile(const FileRequest& request) const;
  std::optional<FileItem> saveFile(const FileRequest& request) const;
  std::optional<FileItem> selectFolder(const FileRequest& request) const;
  void message(const std::string& text) const;

 private:
  DialogOwner* owner_;
};

struct DialogRecord {
  DialogKind kind;
  FileRequest request;
};

class ScriptedDialogs : public Dialogs {
 public:
  // Queues the answer of the next dialog: a path (file or folder), or a cancel.
  void answer(const std::string& path) { answers_.push_back(path); }
  void cancel() { answers_.push_back(std::nullopt); }
  size_t pendingAnswers() const { return answers_.size(); }

  std::optional<FileItem> openFile(const FileRequest& request) override;
  std::optional<FileItem> saveFile(const FileRequest& request) override;
  std::optional<FileItem> selectFolder(const FileRequest& request) override;
  void message(const std::string& text) override { messages.push_back(text); }

  std::vector<DialogRecord> requests;
  std::vector<std::string> messages;
  // Runs while a dialog is open, before it is answered: what another program may do to the files
  // while the user chooses (rewrite an input, create a file under the output's name).
  std::function<void(const DialogRecord&)> whileOpen;
  // Dialogs shown with no answer queued; they were answered with a cancel.
  int unanswered = 0;

 private:
  std::optional<FileItem> next(DialogKind kind, const FileRequest& request);
  std::deque<std::optional<std::string>> answers_;
};

// Installs scripted dialogs for the lifetime of the object.
class ScopedScriptedDialogs : public ScriptedDialogs {
 public:
  ScopedScriptedDialogs() { setDialogs(this); }
  ~ScopedScriptedDialogs() override { setDialogs(nullptr); }
};

}  // namespace wendrake
