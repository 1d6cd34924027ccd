/*
 * Keeps the scripted context's control state in its public maps, keyed by control name. Readers
 * use find and return a default (false, empty text, -1, 0) for a name never set, without adding
 * it. Writers use operator[], so writing to an unknown name first creates its entry with default
 * values.
 */
#include "platform/io/enginecontext.h"

namespace wendrake {

bool ScriptedContext::visible(const std::string& control) const {
  auto it = visibility.find(control);
  return it != visibility.end() && it->second;
}

std::string ScriptedContext::text(const std::string& control) const {
  auto it = texts.find(control);
  return it == texts.end() ? std::string() : it->second;
}

void ScriptedContext::setValue(const std::string& bar, int64_t value) {
  auto& p = progress[bar];
  p.value = value;
  // updates counts every set, even one that repeats the current value. The hook runs after the
  // state is stored, so it sees the new value.
  ++p.updates;
  if (onProgress) onProgress(bar, value);
}

int ScriptedContext::selectedRow(const std::string& list) const {
  auto it = selections.find(list);
  return it == selections.end() ? -1 : it->second;
}

int ScriptedContext::rowCount(const std::string& list) const {
  auto it = lists.find(list);
  return it == lists.end() ? 0 : static_cast<int>(it->second.rows.size());
}

std::string ScriptedContext::cell(const std::string& list, int row, int column) const {
  auto it = lists.find(list);
  if (it == lists.end() || row < 0 || column < 0 || row >= static_cast<int>(it->second.rows.size())) return {};
  const auto& r = it->second.rows[row];
  return column < static_cast<int>(r.size()) ? r[column] : std::string();
}

void ScriptedContext::setCell(const std::string& list, int row, int column, const std::string& text) {
  // The list entry is created even when the row is out of range and the write is ignored. Only
  // existing rows take cells, but a column past a row's end grows that row, filling the gap with
  // empty cells.
  auto& l = lists[list];
  if (row < 0 || column < 0 || row >= static_cast<int>(l.rows.size())) return;
  auto& r = l.rows[row];
  if (column >= static_cast<int>(r.size())) r.resize(column + 1);
  r[column] = text;
}

int ScriptedContext::addRow(const std::string& list, const std::string& firstCell) {
  auto& l = lists[list];
  l.rows.push_back({firstCell});
  return static_cast<int>(l.rows.size()) - 1;
}

void ScriptedContext::setCellEditable(const std::string& list, int row, int column, bool editable) {
  auto& readOnly = lists[list].readOnly;
  // The cell is not checked against the rows; removeAllRows clears these marks along with the
  // rows.
  if (editable) readOnly.erase({row, column});
  else readOnly.insert({row, column});
}

std::string ScriptedContext::heading(const std::string& list, int column) const {
  auto it = lists.find(list);
  if (it == lists.end() || column < 0 || column >= static_cast<int>(it->second.headings.size())) return {};
  return it->second.headings[column];
}

void ScriptedContext::setHeading(const std::string& list, int column, const std::string& text) {
  if (column < 0) return;
  auto& l = lists[list];
  if (column >= static_cast<int>(l.headings.size())) l.headings.resize(column + 1);
  l.headings[column] = text;
}

}  // namespace wendrake
