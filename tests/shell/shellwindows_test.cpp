/*
 * Tests of the application shell: the launcher window it opens at start, the menu tree, and the
 * tool windows that buttons and File items open. Each tool window is a single shared instance: a
 * second request brings the open window back, and a request after closing builds a new one. The
 * end-of-line items, the Edit items, the About window's layout as it is resized, and the single
 * read of the shared backdrop picture are also checked. The tests drive the shell through `app`,
 * `dialogs` and the window registry that `ShellTest` provides.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "archives/windowgadget.h"
#include "archives/windowintrface.h"
#include "cc2graphics/windowtexture.h"
#include "latergraphics/windowcc3.h"
#include "mapwindow/windowmapdata.h"
#include "platform/ui/pictures.h"
#include "shell/menu1.h"
#include "shell/windowabout.h"
#include "shell/windowmain.h"
#include "support/shellfixture.h"
#include "utilities/windoweolstripper.h"
#include "utilities/windowexepatch.h"
#include "utilities/windowpcpatch.h"
#include "utilities/windowstriresedit.h"

namespace wendrake {
namespace {

using test::ShellTest;
using ui::Window;

// Returns the class name of each open window, in the order `Window::openWindows()` lists them, so
// one comparison covers both which windows are open and how many.
std::vector<std::string> openClasses() {
  std::vector<std::string> names;
  for (Window* w : Window::openWindows()) names.push_back(w->className());
  return names;
}

// At start the launcher must be the only window. Its content size, 228 x 245, is fixed, because
// its minimum and maximum sizes are equal.
TEST_F(ShellTest, StartUpOpensTheLauncherAlone) {
  app->_MakeDefaultView();
  EXPECT_EQ(openClasses(), std::vector<std::string>{"WindowMain"});
  auto* main = WindowMain::instance();
  EXPECT_EQ(main->title(), "Wendrake " + gmGetAppVersionString());
  EXPECT_EQ(main->contentWidth(), 228);
  EXPECT_EQ(main->contentHeight(), 245);
  EXPECT_EQ(main->minimumSize(), main->maximumSize());  // not resizable
  EXPECT_TRUE(main->menuBar());
  EXPECT_EQ(main->backdrop(), CC2upperleftbackground());
  // The non-null check comes after the equality, so the test cannot pass by comparing two null
  // backdrops.
  ASSERT_TRUE(main->backdrop());
}

// The rows list the menu tree in depth-first pre-order: each item is followed by its children, so
// the "Adjust CC2 EOL-char" submenu sits between its parent item and the File separator. Top-level
// menus have the root as their parent, and the root's name is empty.
TEST_F(ShellTest, MenuTree) {
  struct Row { const char* parent; const char* name; const char* caption; const char* shortcut; bool autoEnable; };
  const Row rows[] = {
      {"", "UntitledMenu2", "File", "", false},
      {"UntitledMenu2", "MenuItemGadget", "CC2/CC3 Gadget-Files...", "", true},
      {"UntitledMenu2", "MenuItemIntrface", "Intrface-File...", "", true},
      {"UntitledMenu2", "MenuItemMapData", "Map-Convert/-Shrink/-Expand...", "", true},
      {"UntitledMenu2", "MenuItemTxtr", "CC2-Txtr-Graphics...", "", true},
      {"UntitledMenu2", "MenuItemCC3", "CC3-CC5-RtB-Graphics...", "", true},
      {"UntitledMenu2", "MenuItemPatch", "Patching Mac-ZIVO...", "", true},
      {"UntitledMenu2", "MenuItemStriPatch", "Edit Mac-'stri'-Resource", "", true},
      {"UntitledMenu2", "MenuItemCC2exe", "Patching CC2.exe...", "", true},
      {"UntitledMenu2", "MenuItemLF", "Adjust CC2 EOL-char", "", true},
      {"MenuItemLF", "MenuItemLFentire", "Convert entire CC2 folder and it's subfolders...\r", "", true},
      {"MenuItemLF", "UntitledMenu3", "-", "", true},
      {"MenuItemLF", "MenuItemLFcc2", "Delete all LF-chars from a text file...", "", true},
      {"MenuItemLF", "MenuItemLFcc3", "Add LF-chars to a text file...", "", true},
      {"UntitledMenu2", "MenuSeperator1", "-", "", false},
      {"UntitledMenu2", "FileQuit", "Quit", "Cmd+Q", true},
      {"", "UntitledMenu0", "Edit", "", false},
      {"UntitledMenu0", "EditUndo", "Undo", "Cmd+Z", false},
      {"UntitledMenu0", "UntitledMenu1", "-", "", false},
      {"UntitledMenu0", "EditCut", "Cut", "Cmd+X", false},
      {"UntitledMenu0", "EditCopy", "Copy", "Cmd+C", false},
      {"UntitledMenu0", "EditPaste", "Paste", "Cmd+V", false},
      {"UntitledMenu0", "EditClear", "Clear", "", false},
      {"UntitledMenu0", "MenuItemAbout", "About Wen-drake...", "", true},
  };
  // Walk the tree in order and compare it row by row.
  std::vector<const ui::MenuItem*> items;
  // A `std::function` rather than a plain lambda, so that `walk` can call itself for each child
  // before moving on to the next sibling.
  std::function<void(const ui::MenuItem&)> walk = [&](const ui::MenuItem& m) {
    for (const auto& c : m.children()) {
      items.push_back(c.get());
      walk(*c);
    }
  };
  walk(Menu1::instance()->root());
  ASSERT_EQ(items.size(), std::size(rows));
  for (size_t i = 0; i < items.size(); ++i) {
    const auto* item = items[i];
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(item->name(), rows[i].name);
    EXPECT_EQ(item->parent()->name(), rows[i].parent);
    EXPECT_EQ(item->caption(), rows[i].caption);
    EXPECT_EQ(item->shortcut(), rows[i].shortcut);
    EXPECT_EQ(item->autoEnable(), rows[i].autoEnable);
    // Only items that the application backs with a QAction are checked for enabled state and
    // shortcut. The row's "Cmd+" notation goes through `ui::nativeShortcut` before it is compared
    // with Qt's text.
    if (QAction* a = app->action(item->name())) {
      EXPECT_EQ(a->isEnabled(), rows[i].autoEnable);
      EXPECT_EQ(a->shortcut().toString().toStdString(), ui::nativeShortcut(rows[i].shortcut));
    }
  }
  // The caption is "Convert entire CC2 folder and it's subfolders..." followed by a carriage
  // return: 48 visible characters plus the "\r" make 49.
  EXPECT_EQ(std::string(Menu1::instance()->find("MenuItemLFentire")->caption()).size(), 49u);
  EXPECT_EQ(Menu1::instance()->find("FileQuit")->kind(), ui::MenuItemKind::Quit);
  EXPECT_EQ(Menu1::instance()->find("MenuItemAbout")->kind(), ui::MenuItemKind::ApplicationMenu);
  // Twelve items have handlers, nothing else.
  int bound = 0;
  // Exactly twelve items may have handlers. Choosing an item without one (EditCopy) or an unknown
  // name must report false rather than do something.
  for (const auto* item : items) bound += app->hasMenuHandler(item->name()) ? 1 : 0;
  EXPECT_EQ(bound, 12);
  EXPECT_FALSE(app->choose("EditCopy"));
  EXPECT_FALSE(app->choose("NoSuchItem"));
}

// One tool window and the ways to reach it. `width` and `height` are the expected content size.
// `menuBar` is true only where the window both has a menu bar and has the menu-bar attribute set.
struct Tool {
  const char* button;  // launcher button, or nullptr
  const char* item;    // File menu item, or nullptr
  const char* className;
  const char* title;
  int width;
  int height;
  bool menuBar;
};

// Nine tools have a launcher button as well as a File item. The About window has only its menu
// item, so the loop below opens it through the menu.
const Tool kTools[] = {
    {"PushButton1", "MenuItemGadget", "WindowGadget", "CC2/CC3 Gadget X/I", 352, 250, true},
    {"PushButton2", "MenuItemIntrface", "WindowIntrface", "Intrface X/I", 339, 264, true},
    {"PushButton3", "MenuItemMapData", "WindowMapData", "Changing CC2-Map###-Data & CC3-*.txt-Files", 608, 578, true},
    {"PushButton4", "MenuItemTxtr", "WindowTexture", "CC2 Textures", 350, 345, true},
    {"PushButton5", "MenuItemCC3", "WindowCC3", "CC3 Graphics", 350, 298, true},
    {"PushButton6", "MenuItemPatch", "WindowExePatch", "Patching the executable file", 436, 214, true},
    {"PushButton7", "MenuItemStriPatch", "WindowStriResEdit", "Edit the stri-Resource", 449, 447, false},
    {"PushButton8", "MenuItemCC2exe", "WindowPCpatch", "Patching the file CC2.exe", 433, 216, true},
    {"PushButton9", "MenuItemLFentire", "WindowEOLstripper", "CC2 EOL-Char-Adjusting", 440, 500, false},
    {nullptr, "MenuItemAbout", "WindowAbout", "About Wen-drake", 640, 489, true},
};

// For each tool, in order: open it, check its title, size and menu bar, then reach it again
// through the File item and the button. After that there must still be exactly one window of its
// class. Finally it is closed and then rebuilt.
TEST_F(ShellTest, EachToolOpensOneSharedWindow) {
  app->_MakeDefaultView();
  auto* main = WindowMain::instance();
  for (const auto& t : kTools) {
    SCOPED_TRACE(t.className);
    if (t.button) ASSERT_TRUE(main->control<ui::PushButton>(t.button)->push());
    else ASSERT_TRUE(app->choose(t.item));
    // `findOpen` looks the window up by class name, so this finds whichever instance the button or
    // item produced.
    Window* w = Window::findOpen(t.className);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->title(), t.title);
    EXPECT_EQ(w->contentWidth(), t.width);
    EXPECT_EQ(w->contentHeight(), t.height);
    EXPECT_EQ(w->menuBar() != nullptr && w->attributes().menuBar, t.menuBar);
    // The matching File item, and the button again, bring the same window.
    ASSERT_TRUE(app->choose(t.item));
    if (t.button) main->control<ui::PushButton>(t.button)->push();
    EXPECT_EQ(Window::findOpen(t.className), w);
    size_t count = 0;
    for (auto* open : Window::openWindows()) count += open->className() == t.className ? 1 : 0;
    EXPECT_EQ(count, 1u);
    // Closed, the next request builds a new window.
    w->close();
    EXPECT_EQ(Window::findOpen(t.className), nullptr);
    // `flushDeletes()` runs before the window is asked for again. The closed window has already
    // left `findOpen` by this point, so the next choice has to build a fresh one.
    flushDeletes();
    ASSERT_TRUE(app->choose(t.item));
    EXPECT_NE(Window::findOpen(t.className), nullptr);
  }
  // With the launcher closed, the menu still reaches the tools.
  main->close();
  // With the launcher gone and every window closed, the File menu alone must still open a tool.
  // The CC3 window takes the CC4 backdrop, not the launcher's CC2 one.
  flushDeletes();
  closeAllWindows();
  ASSERT_TRUE(app->choose("MenuItemCC3"));
  EXPECT_TRUE(Window::findOpen("WindowCC3"));
  EXPECT_EQ(Window::findOpen("WindowCC3")->backdrop(), CC4upperleftbackground());
}

// The window must not be open beforehand. That way the test sees the window being created by the
// menu choice itself, before the file request is made.
TEST_F(ShellTest, EndOfLineItemsAskForAFileWithoutShowingTheWindowFirst) {
  ASSERT_EQ(Window::findOpen("WindowEOLstripper"), nullptr);
  dialogs.cancel();
  ASSERT_TRUE(app->choose("MenuItemLFcc2"));
  // The window came up as every new window does, then the dialog asked.
  ASSERT_TRUE(Window::findOpen("WindowEOLstripper"));
  // Exactly one open-file request follows the first choice. Unlike the engine dialogs checked
  // elsewhere with "special/any", this one has an empty filter.
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(dialogs.requests[0].request.title, "Search a text file to change it's contents");
  EXPECT_EQ(dialogs.requests[0].request.prompt, "select a CC2 text file to convert it.");
  EXPECT_EQ(dialogs.requests[0].request.actionCaption, "Select");
  EXPECT_EQ(dialogs.requests[0].request.filter, "");
  dialogs.cancel();
  // The second end-of-line item reuses the still-open window and raises its own request, which
  // makes two in all.
  ASSERT_TRUE(app->choose("MenuItemLFcc3"));
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_TRUE(Window::findOpen("WindowEOLstripper"));
}

// The five Edit actions are disabled even before any window exists. Copy and paste in a text field
// still work through the field's own Ctrl+C and Ctrl+V keys.
TEST_F(ShellTest, EditItemsStayDisabledWhileTextFieldsCopyAndPaste) {
  for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"})
    EXPECT_FALSE(app->action(name)->isEnabled()) << name;
  app->_MakeDefaultView();
  auto* main = WindowMain::instance();
  auto* field = main->add<ui::EditField>("TestField", 0, ui::Rect{10, 5, 150, 20}, "copy me");
  auto* edit = static_cast<QLineEdit*>(field->widget());
  main->showInFront();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "copy me");
  // `end(false)` moves the cursor to the end without keeping the selection. The paste therefore
  // appends, and "copy me" becomes "copy mecopy me".
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "copy mecopy me");
}

// Checks the version text and its colour, the credits (35 carriage returns in its text, 620 wide
// as laid out, before any resize), the absence of a backdrop, and then the layout at several
// window sizes.
TEST_F(ShellTest, AboutWindow) {
  ASSERT_TRUE(app->choose("MenuItemAbout"));
  auto* about = WindowAbout::instance();
  auto* credits = about->control<ui::StaticText>("StaticText1");
  auto* version = about->control<ui::StaticText>("StaticText4");
  EXPECT_EQ(version->text(), gmGetAppVersionString());
  EXPECT_EQ(version->textColor(), QColor(0, 0, 128));
  const std::string text = credits->text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 35);
  EXPECT_EQ(credits->bounds().width, 620);  // the laid-out bounds hold until the first resize
  EXPECT_EQ(about->backdrop(), nullptr);
  struct Case { int w, h, creditsW, creditsH, left, top; };
  // In the rows, the credits stay 22 narrower and 12 shorter than the window, e.g. 640 x 489 gives
  // 618 x 477. From 130 up, the version's top-left is the window size minus 110 and minus 50: 130
  // x 130 gives 20, 80. At 129 and at 64 the rows expect 30, 100 instead.
  const Case cases[] = {
      {640, 489, 618, 477, 530, 439}, {129, 129, 107, 117, 30, 100}, {130, 130, 108, 118, 20, 80},
      {64, 64, 42, 52, 30, 100},
  };
  for (const auto& c : cases) {
    about->userResize(c.w, c.h);
    EXPECT_EQ(credits->bounds().width, c.creditsW) << c.w;
    EXPECT_EQ(credits->bounds().height, c.creditsH) << c.h;
    EXPECT_EQ(version->bounds().left, c.left) << c.w;
    EXPECT_EQ(version->bounds().top, c.top) << c.h;
    EXPECT_EQ(version->bounds().width, 86);
    EXPECT_EQ(credits->bounds().left, 11);
  }
}

// Backdrops are released first so that the read counter starts from a known state. The launcher,
// six tools and two reopened tools must then cost exactly one picture read, and two windows must
// hold the same backdrop object.
TEST_F(ShellTest, BackdropPictureIsReadOnceForAllWindows) {
  releaseBackdrops();
  int before = ui::applicationPictureReads();
  app->_MakeDefaultView();
  for (const char* item : {"MenuItemGadget", "MenuItemIntrface", "MenuItemTxtr", "MenuItemPatch", "MenuItemCC2exe",
                           "MenuItemStriPatch"})
    app->choose(item);
  closeAllWindows();
  for (const char* item : {"MenuItemGadget", "MenuItemTxtr"}) app->choose(item);
  EXPECT_EQ(ui::applicationPictureReads(), before + 1);
  EXPECT_EQ(Window::findOpen("WindowGadget")->backdrop(), Window::findOpen("WindowTexture")->backdrop());
}

}  // namespace
}  // namespace wendrake
