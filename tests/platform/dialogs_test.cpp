#include "platform/io/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "platform/ui/qtdialogs.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::TempDir;
using test::writeFile;

TEST(DialogFolders, RequestFolderThenLastUsedThenHome) {
  DialogFolders folders;
  FileRequest plain;
  EXPECT_EQ(folders.startFolder(plain), std::string(std::getenv("HOME")));
  folders.chosen(DialogKind::OpenFile, FileItem("/maps/CC2/Map101"));
  EXPECT_EQ(folders.startFolder(plain), "/maps/CC2");
  FileRequest beside;
  beside.folder = "/maps/input";
  EXPECT_EQ(folders.startFolder(beside), "/maps/input");
  folders.chosen(DialogKind::Folder, FileItem("/maps/tga"));
  EXPECT_EQ(folders.startFolder(plain), "/maps/tga");
}

// The desktop dialog as a user meets it: the prompt above the file list, the save dialog in the
// folder of its input with the suggested name filled in, and the next open dialog where the user
// last went.
TEST(QtDialogs, StartFolderSuggestedNameAndPromptAboveTheList) {
  TempDir dir;
  writeFile(dir.file("Map101"), "x");
  ui::QtDialogs dialogs;
  struct Seen {
    QString directory;
    QStringList selected;
    int promptBottom = -1;
    int listTop = -1;
  } seen;
  auto inspect = [&seen](bool accept) {
    QTimer::singleShot(0, [&seen, accept] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(d);
      d->adjustSize();
      seen.directory = d->directory().absolutePath();
      seen.selected = d->selectedFiles();
      auto* prompt = d->findChild<QLabel*>("prompt");
      auto* list = d->findChild<QListView*>("listView");
      if (prompt && list) {
        seen.promptBottom = prompt->mapTo(d, QPoint(0, prompt->height())).y();
        seen.listTop = list->mapTo(d, QPoint(0, 0)).y();
      }
      if (accept) {
        QMetaObject::invokeMethod(d, "accept");
      } else {
        d->reject();
      }
    });
  };

  FileRequest save;
  save.title = "Set Name";
  save.prompt = "enter name for the shrinked file.";
  save.suggestedName = "Map101-2x1";
  save.folder = dir.path();
  inspect(true);
  auto chosen = dialogs.saveFile(save);
  EXPECT_EQ(seen.directory.toStdString(), dir.path());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->absolutePath(), dir.file("Map101-2x1"));
  EXPECT_GE(seen.promptBottom, 0);
  EXPECT_LE(seen.promptBottom, seen.listTop);

  FileRequest open;
  open.prompt = "select a file.";
  inspect(false);
  EXPECT_FALSE(dialogs.openFile(open));
  EXPECT_EQ(seen.directory.toStdString(), dir.path());  // where the user last went
}

// Choosing a taken name asks whether to replace it, except for an engine that refuses an existing
// file: there "Yes" would only bring that refusal.
TEST(QtDialogs, ReplacingATakenNameIsOfferedOnlyWhereTheEngineReplaces) {
  TempDir dir;
  writeFile(dir.file("taken"), "x");
  ui::QtDialogs dialogs;
  QString asked;
  for (bool replaces : {true, false}) {
    SCOPED_TRACE(replaces);
    asked.clear();
    FileRequest save;
    save.suggestedName = "taken";
    save.folder = dir.path();
    save.offersReplacing = replaces;
    QTimer::singleShot(0, [&asked] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(d);
      // Answers "Yes" to a question that accepting the name brings up.
      QTimer::singleShot(0, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          asked = box->text();
          box->button(QMessageBox::Yes)->click();
        }
      });
      QMetaObject::invokeMethod(d, "accept");
    });
    auto chosen = dialogs.saveFile(save);
    QApplication::processEvents();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->absolutePath(), dir.file("taken"));
    EXPECT_EQ(asked.contains("already exists"), replaces) << asked.toStdString();
  }
}

}  // namespace
}  // namespace wendrake
