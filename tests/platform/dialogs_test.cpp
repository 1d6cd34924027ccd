#include "platform/io/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "platform/ui/qtdialogs.h"
#include "support/boxplacement.h"
#include "support/drawntext.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::expectCentred;
using test::Placement;
using test::placementOf;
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

// What a message box shows as the user first sees it, laid out: the label's text, every piece of text
// it draws, and those drawn past the edge of its text area (cut off).
struct BoxSeen {
  QString shown, drawn;
  std::vector<std::string> outside;
};

BoxSeen lookAt(QMessageBox* box) {
  QApplication::processEvents();
  BoxSeen seen;
  auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  EXPECT_TRUE(label);
  if (!label) return seen;
  seen.shown = label->text();
  const QRectF area = QRectF(label->contentsRect()).translated(label->mapTo(box, QPoint(0, 0)));
  EXPECT_TRUE(box->rect().contains(area.toRect()));
  for (const test::DrawnText& item : test::drawnTextItems(label)) {
    const QRectF inBox = item.area.translated(label->mapTo(box, QPoint(0, 0)));
    // Advances are fractional; a quarter pixel over the edge is no glyph cut.
    if (!area.adjusted(-0.25, -0.25, 0.25, 0.25).contains(inBox)) seen.outside.push_back(item.text.toStdString());
    seen.drawn += item.text;
  }
  return seen;
}

// Every character of `text` is drawn, the closing quote too; line ends may drop a space.
void expectDrawnWhole(const BoxSeen& seen, const QString& text) {
  EXPECT_TRUE(seen.outside.empty()) << seen.outside.front();
  const QRegularExpression spacesAndBreaks("[\\s\\x{200B}]");
  EXPECT_EQ(QString(seen.drawn).remove(spacesAndBreaks), QString(text).remove(spacesAndBreaks));
  EXPECT_EQ(QString(seen.shown).remove(QChar(0x200B)), text);
}

// The question whether to replace a taken name is the application's box, with Qt's words: a name too
// long for its widest line wraps as in the messages, and the box opens centred on the dialog. "No"
// keeps the dialog open for another name.
TEST(QtDialogs, TheReplaceQuestionWrapsALongNameCentredOnTheDialog) {
  TempDir dir;
  const QString name = QString(199, 'a') + 'z';
  writeFile(dir.file(name.toStdString()), "x");
  ui::QtDialogs dialogs;
  FileRequest save;
  save.title = "Set Name";
  save.suggestedName = name.toStdString();
  save.folder = dir.path();
  std::vector<BoxSeen> seen;
  std::vector<QString> titles;
  bool openAfterNo = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      QTimer::singleShot(0, [&, d, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        seen.push_back(lookAt(box));
        expectCentred(placementOf(box), d);
        titles.push_back(box->windowTitle());
        box->button(answer)->click();
      });
      QMetaObject::invokeMethod(d, "accept");
      if (answer == QMessageBox::No) openAfterNo = d->isVisible() && d->result() != QDialog::Accepted;
    }
  });
  auto chosen = dialogs.saveFile(save);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->absolutePath(), dir.file(name.toStdString()));
  EXPECT_TRUE(openAfterNo);
  ASSERT_EQ(seen.size(), 2u);
  const QString question = name + " already exists.\nDo you want to replace it?";
  for (const BoxSeen& box : seen) {
    expectDrawnWhole(box, question);
    EXPECT_NE(box.shown, question);
  }
  EXPECT_EQ(titles, (std::vector<QString>{"Set Name", "Set Name"}));
}

// A name with no space or hyphen to wrap at, too long for the box's widest line, is wrapped anywhere:
// every line the box draws lies inside its text area (nothing runs past the edge to be cut off) and
// the name is there to its closing quote. A name that fits leaves the text as the engine said it, so
// such a box looks as every other; and copying the text gives the engine's words, never the breaks.
TEST(QtDialogs, AMessageWrapsANameTooLongForItsLineAndNothingElse) {
  QString decomposed;
  for (int i = 0; i < 130; ++i) decomposed += QStringLiteral("e\u0301");
  struct Case {
    const char* what;
    QString name;
    bool wraps;
  };
  const Case cases[] = {
      {"200 letters", QString(199, 'a') + 'z', true},
      {"130 accented letters", QString(130, QChar(0x00E9)), true},  // over 255 bytes
      {"130 letters with a combining accent", decomposed, true},
      {"a name that fits", QString(40, 'b'), false},
  };
  ui::QtDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = "could not create the output file \"/home/user/CC2/" + c.name +
                         "\": its name is longer than the file system allows.";
    BoxSeen seen;
    QString copied;
    QTimer::singleShot(0, [&seen, &copied] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      seen = lookAt(box);
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_TRUE(label);
      label->setSelection(0, static_cast<int>(label->text().size()));
      QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
      copied = QApplication::clipboard()->text();
      box->accept();
    });
    dialogs.message(text.toStdString());
    expectDrawnWhole(seen, text);
    EXPECT_EQ(seen.shown != text, c.wraps);
    EXPECT_FALSE(seen.shown.contains(QRegularExpression("\\x{200B}\\p{M}"))) << "an accent torn from its letter";
    EXPECT_EQ(copied.toStdString(), text.toStdString());
  }
}

// A window a user works in, active as it is when one of its message boxes comes.
struct ToolWindow : QWidget {
  ToolWindow() {
    setGeometry(150, 100, 500, 400);
    show();
  }
  // Shows `text` in a message box over this window and hands the box to `look` while it is open.
  void message(const std::string& text, const std::function<void(QMessageBox*)>& look) {
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    QTimer::singleShot(0, [&look] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      look(box);
      box->accept();
    });
    ui::QtDialogs().message(text);
  }
};

// A message box opens centred on the window it belongs to, whatever its text: one that the box wraps
// at its spaces, and one whose name it must break anywhere (it first sized itself for the unbroken
// line, far wider than it then is), open where a one-line box does.
TEST(QtDialogs, AMessageBoxOpensCentredOnItsWindowHoweverItsTextWraps) {
  const std::string refusal = "\": it is marked append-only (chattr +a), so it may only grow and never be replaced";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"one line", "the map has no tiles."},
      {"wrapped at its spaces", "could not write the output file \"/home/user/CC2/Map101" + refusal},
      {"a 200-letter name broken anywhere",
       "could not write the output file \"/home/user/CC2/" + std::string(199, 'a') + "z" + refusal},
  };
  ToolWindow window;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Placement seen;
    window.message(c.text, [&seen](QMessageBox* box) { seen = placementOf(box); });
    expectCentred(seen, &window);
  }
}

// A set of files may name, in one message, the temporary file of each of its 64 images that it could
// not remove and the image it belongs to. Such a box would grow taller than the screen, its OK button
// below the screen's edge: its text scrolls in an area instead, in a box that lies on the screen with
// its button in sight, centred on its window. The area holds the whole message, wrapped so that no
// line runs past its edge, and copying from it gives the engine's words, a no-break space and the CR
// of a Mac's "Icon\r" file included. A message that fits shows in the box's label as ever.
TEST(QtDialogs, AMessageTooLongForTheScreenScrollsWithItsButtonInSight) {
  auto message = [](int files) {
    const QString folder = "/home/user/Close Combat 2/DATA/ROOFS/";
    QString text = "could not write the roof set of \"" + folder + "roofs.lst\": the disk is full. ";
    for (int i = 0; i < files; ++i) {
      const QString image =
          i == 5 ? QString("Icon\r") : "roof" + QString::number(i) + QChar(0x00A0) + "of" + QString::number(files) + ".tga";
      text += "The temporary file \"" + folder + ".wendrake-result-" + QString::number(100000 + i) + "\" of \"" +
              folder + image + "\" could not be removed: Permission denied.\n";
    }
    return text;
  };
  struct Case {
    const char* what;
    int files;
    bool scrolls;
  };
  const Case cases[] = {{"4 files", 4, false}, {"64 files", 64, true}};
  ToolWindow window;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = message(c.files);
    struct Seen {
      Placement placement;
      QRect frame, screen, button, box;
      bool buttonVisible = false, buttonFocused = false, scrolls = false, wrapsInside = false;
      QString title, held, lastDrawn, copiedAll, copiedName;
    } seen;
    const QString name = "/home/user/Close Combat 2/DATA/ROOFS/roof7" + QString(QChar(0x00A0)) + "of64.tga";
    window.message(text.toStdString(), [&](QMessageBox* box) {
      seen.placement = placementOf(box);
      seen.frame = box->frameGeometry();
      seen.screen = window.screen()->availableGeometry();
      seen.box = box->rect();
      seen.title = box->windowTitle();
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      ASSERT_TRUE(ok);
      seen.buttonVisible = ok->isVisible();
      seen.buttonFocused = ok->hasFocus();  // Enter closes the box
      seen.button = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
      auto* area = box->findChild<QPlainTextEdit*>();
      seen.scrolls = area && area->isVisible();
      if (seen.scrolls) {
        seen.held = area->toPlainText();
        // The area's end, scrolled to: each line drawn lies within it.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        seen.wrapsInside = area->horizontalScrollBar()->maximum() == 0;
        for (const test::DrawnText& line : test::drawnTextItems(area->viewport())) {
          seen.wrapsInside = seen.wrapsInside && line.area.right() <= area->viewport()->width() + 0.25;
          seen.lastDrawn = line.text;
        }
        area->selectAll();
        QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
        seen.copiedAll = QApplication::clipboard()->text();
        QTextCursor cursor = area->textCursor();
        const int at = static_cast<int>(text.indexOf(name));
        cursor.setPosition(at);
        cursor.setPosition(at + static_cast<int>(name.size()), QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
        area->copy();
        seen.copiedName = QApplication::clipboard()->text();
      }
    });
    EXPECT_EQ(seen.scrolls, c.scrolls);
    EXPECT_TRUE(seen.screen.contains(seen.frame)) << "the box is " << seen.frame.height() << " high";
    EXPECT_TRUE(seen.buttonVisible);
    EXPECT_TRUE(seen.buttonFocused);
    EXPECT_TRUE(seen.box.contains(seen.button));
    expectCentred(seen.placement, &window);
    EXPECT_EQ(seen.title, QApplication::applicationName());
    if (!c.scrolls) continue;
    EXPECT_EQ(seen.held, QString(text).replace(u'\r', u'\n').replace(QChar(0x00A0), u' '));
    EXPECT_TRUE(seen.wrapsInside);
    EXPECT_TRUE(!seen.lastDrawn.trimmed().isEmpty() && text.trimmed().endsWith(seen.lastDrawn.trimmed()))
        << seen.lastDrawn.toStdString();
    EXPECT_EQ(seen.copiedAll.toStdString(), text.toStdString());
    EXPECT_EQ(seen.copiedName.toStdString(), name.toStdString());
  }
}

// The engine that asked goes on without event processing once its dialog or box has closed: the
// windows under it repaint before the engine goes on, the window that asked and any other the dialog
// covered, or the dialog's pixels would stay on them for the run.
TEST(QtDialogs, TheWindowsUnderADialogOrBoxRepaintOnceItCloses) {
  struct PaintedWindow : QWidget, DialogOwner {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
  } asking, other;
  for (PaintedWindow* window : {&other, &asking}) {
    window->setGeometry(150, 100, 500, 400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  TempDir dir;
  ui::QtDialogs dialogs;
  const AskingWindow window(&asking);
  std::vector<int> paintsWhileOpen;
  auto close = [&](bool isBox) {
    QTimer::singleShot(0, [&, isBox] {
      QWidget* open = QApplication::activeModalWidget();
      ASSERT_TRUE(open);
      QApplication::processEvents();
      paintsWhileOpen = {asking.paints, other.paints};
      if (isBox) {
        qobject_cast<QMessageBox*>(open)->accept();
      } else {
        QMetaObject::invokeMethod(open, "accept");
      }
    });
  };
  FileRequest save;
  save.suggestedName = "Map101";
  save.folder = dir.path();
  close(false);
  EXPECT_TRUE(dialogs.saveFile(save));
  EXPECT_GT(asking.paints, paintsWhileOpen.at(0)) << "after a chosen file";
  EXPECT_GT(other.paints, paintsWhileOpen.at(1)) << "after a chosen file";
  close(true);
  dialogs.message("the map has no tiles.");
  EXPECT_GT(asking.paints, paintsWhileOpen.at(0)) << "after a message";
  EXPECT_GT(other.paints, paintsWhileOpen.at(1)) << "after a message";
}

// A dialog or box opens over the window that asks for it, whatever window is active (right after a
// file dialog closed none is, and another tool window may be); a handler that names no window keeps the
// one that asks. Only a box no window asked for goes over the active one.
TEST(QtDialogs, DialogsAndBoxesOpenOverTheWindowThatAsks) {
  struct ToolWindow : QWidget, DialogOwner {};
  ToolWindow asking;
  asking.setGeometry(450, 60, 300, 200);
  asking.show();
  QWidget active;
  active.setGeometry(20, 300, 250, 200);
  active.show();
  ui::QtDialogs dialogs;
  std::vector<Placement> seen;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&seen] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      seen.push_back(placementOf(dialog));
      dialog->reject();
    } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen.push_back(placementOf(box));
      box->accept();
    }
  });
  answer.start();
  auto activate = [&active] {
    active.activateWindow();
    return QTest::qWaitForWindowActive(&active);
  };
  {
    const AskingWindow window(&asking);
    ASSERT_TRUE(activate());
    EXPECT_FALSE(dialogs.openFile(FileRequest{}));
    const AskingWindow handler(nullptr);
    dialogs.message("the map has no tiles.");
  }
  ASSERT_TRUE(activate());
  dialogs.message("the map has no tiles.");
  answer.stop();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].parent, &asking);  // the file dialog, wider than the window: its place is the system's
  expectCentred(seen[1], &asking);
  expectCentred(seen[2], &active);
}

}  // namespace
}  // namespace wendrake
