// The application's one menu model: a tree of named items. Every window that sets the menu bar shows
// this model, with one shared action per item, so an item's state is the same in every window.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wendrake::ui {

enum class MenuItemKind { Plain, Quit, ApplicationMenu };

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, std::string shortcut, bool autoEnable,
           MenuItemKind kind = MenuItemKind::Plain);

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  // In the notation "Cmd+Q"; empty for none.
  const std::string& shortcut() const { return shortcut_; }
  bool autoEnable() const { return autoEnable_; }
  MenuItemKind kind() const { return kind_; }
  bool isSeparator() const { return caption_ == "-"; }
  MenuItem* parent() const { return parent_; }
  const std::vector<std::unique_ptr<MenuItem>>& children() const { return children_; }

  MenuItem* append(std::unique_ptr<MenuItem> child);
  // The item of that name in this subtree (this item included), or nullptr.
  MenuItem* find(const std::string& name);

 private:
  std::string name_;
  std::string caption_;
  std::string shortcut_;
  bool autoEnable_;
  MenuItemKind kind_;
  MenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> children_;
};

// The menu bar: its children are the menus.
class MenuBar {
 public:
  virtual ~MenuBar() = default;
  MenuItem& root() { return root_; }
  MenuItem* find(const std::string& name) { return root_.find(name); }
  // Appends an item to the item named `parentName` (empty: the bar itself).
  MenuItem* append(const std::string& parentName, std::unique_ptr<MenuItem> item);

 private:
  MenuItem root_{"", "", "", true};
};

}  // namespace wendrake::ui
