/*
 * Lets an engine work on its window's controls by name: each call looks the name up and tries the
 * control types it supports in a fixed order, acting on the first that matches. A missing name or
 * a control of another type does nothing, and a reading then returns an empty string, false, 0 or
 * -1. refresh() limits repaints to one every 33 milliseconds of elapsedMs().
 */
#include "platform/ui/windowcontext.h"

#include "platform/ui/window.h"

namespace wendrake::ui {

DialogOwner* WindowContext::dialogOwner() const { return window_; }

bool WindowContext::visible(const std::string& control) const {
  Control* c = window_->find(control);
  // False both for a hidden control and for a name with no control.
  return c && c->visible();
}

void WindowContext::setVisible(const std::string& control, bool visible) {
  if (Control* c = window_->find(control)) c->setVisible(visible);
}

std::string WindowContext::text(const std::string& control) const {
  // The first type that matches wins; a control of none of these types reads as an empty string.
  if (auto* t = window_->control<StaticText>(control)) return t->text();
  if (auto* e = window_->control<EditField>(control)) return e->text();
  if (auto* c = window_->control<ComboBox>(control)) return c->text();
  if (auto* p = window_->control<PopupMenu>(control)) return p->text();
  if (auto* b = window_->control<PushButton>(control)) return b->caption();
  return {};
}

void WindowContext::setText(const std::string& control, const std::string& text) {
  // Unlike text(), this covers no PopupMenu, so a popup menu's text is left unchanged.
  if (auto* t = window_->control<StaticText>(control)) t->setText(text);
  else if (auto* e = window_->control<EditField>(control)) e->setText(text);
  else if (auto* c = window_->control<ComboBox>(control)) c->setText(text);
  else if (auto* b = window_->control<PushButton>(control)) b->setCaption(text);
}

void WindowContext::setMaximum(const std::string& bar, int64_t maximum) {
  if (auto* p = window_->control<ProgressBar>(bar)) p->setMaximum(maximum);
}

void WindowContext::setValue(const std::string& bar, int64_t value) {
  if (auto* p = window_->control<ProgressBar>(bar)) p->setValue(value);
}

void WindowContext::refresh() {
  // Engines ask for a redraw at every step; the window repaints at most about 30 times a second.
  int64_t now = elapsedMs();
  // With lastRefreshMs_ starting at -1000, a call at 0 repaints, one at 20 is skipped, and one at
  // 40 repaints again.
  if (now - lastRefreshMs_ < 33) return;
  lastRefreshMs_ = now;
  // The time is taken even for a hidden window, so a repaint skipped here is not made up at the
  // next call.
  if (window_->isVisible()) repaintWhole(*window_);
}

int WindowContext::selectedRow(const std::string& list) const {
  if (auto* p = window_->control<PopupMenu>(list)) return p->selectedRow();
  if (auto* c = window_->control<ComboBox>(list)) return c->selectedRow();
  // -1 also when the name is a list box, which this does not cover.
  return -1;
}

int WindowContext::rowCount(const std::string& list) const {
  if (auto* l = window_->control<ListBox>(list)) return l->rowCount();
  if (auto* p = window_->control<PopupMenu>(list)) return p->rowCount();
  return 0;
}

std::string WindowContext::cell(const std::string& list, int row, int column) const {
  auto* l = window_->control<ListBox>(list);
  return l ? l->cell(row, column) : std::string();
}

void WindowContext::setCell(const std::string& list, int row, int column, const std::string& text) {
  if (auto* l = window_->control<ListBox>(list)) l->setCell(row, column, text);
}

void WindowContext::removeAllRows(const std::string& list) {
  if (auto* l = window_->control<ListBox>(list)) l->deleteAllRows();
}

int WindowContext::addRow(const std::string& list, const std::string& firstCell) {
  auto* l = window_->control<ListBox>(list);
  // -1 means no list box of that name, and no row is added.
  if (!l) return -1;
  int row = l->addRow(firstCell);
  // Every cell of a new row starts editable, whatever the list's own setting.
  for (int c = 0; c < l->columnCount(); ++c) l->setCellEditable(row, c, true);
  return row;
}

void WindowContext::setCellEditable(const std::string& list, int row, int column, bool editable) {
  if (auto* l = window_->control<ListBox>(list)) l->setCellEditable(row, column, editable);
}

std::string WindowContext::heading(const std::string& list, int column) const {
  auto* l = window_->control<ListBox>(list);
  return l ? l->heading(column) : std::string();
}

void WindowContext::setHeading(const std::string& list, int column, const std::string& text) {
  if (auto* l = window_->control<ListBox>(list)) l->setHeading(column, text);
}

}  // namespace wendrake::ui
