// What an engine may do with the window it runs for: ask through the dialogs, and read or set the
// few controls it is allowed to touch, found by name (progress bars, status texts, a list box, the
// selected row of a drop-down list). The window implements it with its real controls; tests use
// ScriptedContext, which keeps the same state in plain containers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "platform/io/dialogs.h"

namespace wendrake {

class EngineContext {
 public:
  virtual ~EngineContext() = default;

  // The dialogs, opening over the window this context belongs to.
  OwnedDialogs dialogs() const { return OwnedDialogs(dialogOwner()); }
  void message(const std::string& text) const { dialogs().message(text); }
  // The window the engine runs for; nullptr for a context without one (its boxes open over the
  // window that asks).
  virtual DialogOwner* dialogOwner() const { return nullptr; }

  virtual bool visible(const std::string& control) const = 0;
  virtual void setVisible(const std::string& control, bool visible) = 0;
  virtual std::string text(const std::string& control) const = 0;
  virtual void setText(const std::string& control, const std::string& text) = 0;
  void appendText(const std::string& control, const std::string& more) { setText(control, text(control) + more); }

  // Progress bars: the value may be set at every step; the window repaints at a bounded rate.
  virtual void setMaximum(const std::string& bar, int64_t maximum) = 0;
  virtual void setValue(const std::string& bar, int64_t value) = 0;
  // Shows what changed at once (the window redraws while the engine still runs).
  virtual void refresh() = 0;

  // Drop-down lists: the selected row, -1 for none.
  virtual int selectedRow(const std::string& list) const = 0;

  // List box with headings.
  virtual int rowCount(const std::string& list) const = 0;
  virtual std::string cell(const std::string& list, int row, int column) const = 0;
  virtual void setCell(const std::string& list, int row, int column, const std::string& text) = 0;
  virtual void removeAllRows(const std::string& list) = 0;
  // Adds a row whose first cell is `firstCell`, every cell editable; returns its index.
  virtual int addRow(const std::string& list, const std::string& firstCell) = 0;
  virtual void setCellEditable(const std::string& list, int row, int column, bool editable) = 0;
  virtual std::string heading(const std::string& list, int column) const = 0;
  virtual void setHeading(const std::string& list, int column, const std::string& text) = 0;
};

// Control state in plain containers, for engines run without a window.
class ScriptedContext : public EngineContext {
 public:
  struct Progress {
    int64_t maximum = 100;
    int64_t value = 0;
    int updates = 0;  // how often the value was set
  };
  struct ListBox {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    std::set<std::pair<int, int>> readOnly;  // (row, column) of the cells that are not editable
  };

  bool visible(const std::string& control) const override;
  void setVisible(const std::string& control, bool v) override { visibility[control] = v; }
  std::string text(const std::string& control) const override;
  void setText(const std::string& control, const std::string& t) override { texts[control] = t; }
  void setMaximum(const std::string& bar, int64_t maximum) override { progress[bar].maximum = maximum; }
  void setValue(const std::string& bar, int64_t value) override;
  void refresh() override {
    ++refreshes;
    if (onRefresh) onRefresh(refreshes);
  }
  int selectedRow(const std::string& list) const override;
  int rowCount(const std::string& list) const override;
  std::string cell(const std::string& list, int row, int column) const override;
  void setCell(const std::string& list, int row, int column, const std::string& text) override;
  void removeAllRows(const std::string& list) override {
    lists[list].rows.clear();
    lists[list].readOnly.clear();
  }
  int addRow(const std::string& list, const std::string& firstCell) override;
  void setCellEditable(const std::string& list, int row, int column, bool editable) override;
  std::string heading(const std::string& list, int column) const override;
  void setHeading(const std::string& list, int column, const std::string& text) override;

  std::map<std::string, bool> visibility;
  std::map<std::string, std::string> texts;
  std::map<std::string, Progress> progress;
  std::map<std::string, int> selections;
  std::map<std::string, ListBox> lists;
  int refreshes = 0;
  // Hooks a test sets to change files between the steps of a run, as another program might: at
  // every redraw (with the count so far) and at every progress value.
  std::function<void(int)> onRefresh;
  std::function<void(const std::string& bar, int64_t value)> onProgress;
};

}  // namespace wendrake
