// An engine's view of the window it runs for: the window's controls, found by name.
#pragma once

#include "platform/io/enginecontext.h"

namespace wendrake::ui {

// Declared only, so this header does not need the window's.
class Window;

class WindowContext : public EngineContext {
 public:
  // The window is not owned; every call dereferences it unchecked, so it must be non-null and
  // outlive the context.
  explicit WindowContext(Window* window) : window_(window) {}

  // Returns the window, so an engine's dialogs open over it.
  DialogOwner* dialogOwner() const override;

  bool visible(const std::string& control) const override;
  void setVisible(const std::string& control, bool visible) override;
  std::string text(const std::string& control) const override;
  void setText(const std::string& control, const std::string& text) override;
  void setMaximum(const std::string& bar, int64_t maximum) override;
  void setValue(const std::string& bar, int64_t value) override;
  void refresh() override;
  int selectedRow(const std::string& list) const override;
  int rowCount(const std::string& list) const override;
  std::string cell(const std::string& list, int row, int column) const override;
  void setCell(const std::string& list, int row, int column, const std::string& text) override;
  void removeAllRows(const std::string& list) override;
  int addRow(const std::string& list, const std::string& firstCell) override;
  void setCellEditable(const std::string& list, int row, int column, bool editable) override;
  std::string heading(const std::string& list, int column) const override;
  void setHeading(const std::string& list, int column, const std::string& text) override;

 private:
  Window* window_;
  // Far enough in the past that the first refresh() repaints whenever elapsedMs() starts at 0 or
  // later.
  int64_t lastRefreshMs_ = -1000;
};

}  // namespace wendrake::ui
