/*
 * Builds the menu tree: each item owns its children and points back to its parent, and the bar
 * appends under a parent it finds by name.
 */
#include "platform/ui/menus.h"

namespace wendrake::ui {

MenuItem::MenuItem(std::string name, std::string caption, std::string shortcut, bool autoEnable, MenuItemKind kind)
    : name_(std::move(name)), caption_(std::move(caption)), shortcut_(std::move(shortcut)), autoEnable_(autoEnable),
      kind_(kind) {}

MenuItem* MenuItem::append(std::unique_ptr<MenuItem> child) {
  // Set before the move, because the move empties child.
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

MenuItem* MenuItem::find(const std::string& name) {
  // Searches depth-first, each item before its children, so when names repeat the first in menu
  // order wins.
  if (name_ == name) return this;
  for (auto& c : children_)
    if (MenuItem* hit = c->find(name)) return hit;
  return nullptr;
}

MenuItem* MenuBar::append(const std::string& parentName, std::unique_ptr<MenuItem> item) {
  MenuItem* parent = parentName.empty() ? &root_ : find(parentName);
  // For an unknown parent name, the item is destroyed along with the argument.
  if (!parent) return nullptr;
  return parent->append(std::move(item));
}

}  // namespace wendrake::ui
