/*
 * Builds the single menu bar from two tables, one per menu. Each entry names its parent, so every
 * item lands in the menu or submenu that an earlier entry built. The bar is created on the first
 * call to instance() and kept in a function-local unique_ptr until release() drops it.
 */
#include "shell/menu1.h"

#include <memory>

namespace wendrake {

namespace {
// Shared by instance() and release(); only release() resets it.
std::unique_ptr<Menu1>& single() {
  static std::unique_ptr<Menu1> menu;
  return menu;
}

// One row of a menu table: the item is appended under the entry named by parent. kind stays Plain
// except for Quit and About.
struct Entry {
  const char* parent;  // "" for the bar itself
  const char* name;
  const char* caption;
  const char* shortcut;
  bool autoEnable;
  ui::MenuItemKind kind = ui::MenuItemKind::Plain;
};
}  // namespace

Menu1* Menu1::instance() {
  if (!single()) single() = std::make_unique<Menu1>();
  return single().get();
}

void Menu1::release() { single().reset(); }

Menu1::Menu1() {
  Untitled1();
  Untitled2();
}

// Entries are appended in table order, so a parent must come before its children: MenuItemLF is
// appended ahead of the four entries that name it.
void Menu1::Untitled1() {
  const Entry entries[] = {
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
      {"UntitledMenu2", "FileQuit", "Quit", "Cmd+Q", true, ui::MenuItemKind::Quit},
  };
  for (const auto& e : entries)
    append(e.parent, std::make_unique<ui::MenuItem>(e.name, e.caption, e.shortcut, e.autoEnable, e.kind));
}

// Every edit command is built with autoEnable false; only About sets it, and it is the one item of
// ApplicationMenu kind.
void Menu1::Untitled2() {
  const Entry entries[] = {
      {"", "UntitledMenu0", "Edit", "", false},
      {"UntitledMenu0", "EditUndo", "Undo", "Cmd+Z", false},
      {"UntitledMenu0", "UntitledMenu1", "-", "", false},
      {"UntitledMenu0", "EditCut", "Cut", "Cmd+X", false},
      {"UntitledMenu0", "EditCopy", "Copy", "Cmd+C", false},
      {"UntitledMenu0", "EditPaste", "Paste", "Cmd+V", false},
      {"UntitledMenu0", "EditClear", "Clear", "", false},
      {"UntitledMenu0", "MenuItemAbout", "About Wen-drake...", "", true, ui::MenuItemKind::ApplicationMenu},
  };
  for (const auto& e : entries)
    append(e.parent, std::make_unique<ui::MenuItem>(e.name, e.caption, e.shortcut, e.autoEnable, e.kind));
}

}  // namespace wendrake
