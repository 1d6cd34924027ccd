// Named controls of a window. Each wraps one Qt widget and keeps the semantics the windows rely on:
// - geometry is given in the window's content coordinates, also for controls on a tab page;
// - visible() is the control's own flag, also on a hidden tab page;
// - a drop-down list runs its change handler only for a user's choice, never when code sets the
//   selection;
// - a combo box runs its text-changed handler at once, inside the statement, also when code sets its
//   text or selects a row;
// - a static text stores CR as its line break and shows it as a new line.
// Texts are byte strings: UTF-8 is shown as such, other bytes as Latin-1, and a list box cell keeps
// its bytes unchanged unless the user edits it.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QAbstractButton;
class QTabBar;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QFrame;

namespace wendrake::ui {

class Window;

QString toQt(const std::string& bytes);
// Milliseconds on a monotonic clock, for limiting how often things repaint.
int64_t elapsedMs();
std::string fromQt(const QString& text);

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct FontSpec {
  FontSpec(int size = 12, bool bold = false, bool italic = false, QString family = {})
      : size(size), bold(bold), italic(italic), family(std::move(family)) {}
  int size;  // pixels, as the classic Mac's points on a 72-dpi screen
  bool bold;
  bool italic;
  QString family;  // empty: the system font; both it and "Times" are built-in faces (ui/fonts.h)
};

class Control {
 public:
  Control(Window* window, std::string name, int page);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  // 0 for a control on the window itself, otherwise the tab page (1-based) it lies on.
  int page() const { return page_; }
  Window* window() const { return window_; }
  virtual QWidget* widget() const = 0;

  bool visible() const;
  void setVisible(bool visible);
  bool enabled() const;
  void setEnabled(bool enabled);

  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& r);
  // The part of its bounds the control's widget takes (all of them but for a status text).
  virtual Rect shownBounds() const { return bounds_; }
  void setLeft(int left) { setBounds({left, bounds_.top, bounds_.width, bounds_.height}); }
  void setTop(int top) { setBounds({bounds_.left, top, bounds_.width, bounds_.height}); }
  void setWidth(int width) { setBounds({bounds_.left, bounds_.top, width, bounds_.height}); }
  void setHeight(int height) { setBounds({bounds_.left, bounds_.top, bounds_.width, height}); }

  void setFont(const FontSpec& font);

 protected:
  // Runs after setFont, for controls whose layout follows their font.
  virtual void fontChanged() {}
  // The widget that carries the control's font.
  virtual QWidget* fontWidget() const { return widget(); }
  // Places the widget after it is created: parent and geometry.
  void attach();
  // Puts the widget at its shown bounds.
  void place();
  // Runs one of the control's handlers (runHandler), for its window.
  void run(const std::function<void()>& handler) const;

 private:
  Window* window_;
  std::string name_;
  int page_;
  Rect bounds_;
};

class PushButton : public Control {
 public:
  PushButton(Window* w, std::string name, int page, const Rect& r, const std::string& caption);
  QWidget* widget() const override;
  std::string caption() const;
  void setCaption(const std::string& caption);
  std::function<void()> onAction;
  // Presses the button as a user would: nothing happens while it is disabled or hidden.
  bool push();
  // The default button of its window: Return or Enter pressed in the window presses it, unless the
  // control with the focus takes the key itself.
  void setDefault(bool isDefault);
  bool isDefault() const;

 private:
  QPushButton* button_;
};

class StaticText : public Control {
 public:
  StaticText(Window* w, std::string name, int page, const Rect& r, const std::string& text, bool multiline);
  QWidget* widget() const override;
  std::string text() const { return text_; }
  void setText(const std::string& text);
  QColor textColor() const { return color_; }
  void setTextColor(const QColor& color);
  void setAlignment(Qt::Alignment alignment);
  // Fixed distance between the baselines of a multi-line text, in pixels (0: the font's own).
  void setLineSpacing(int pixels);
  // The label that draws the text (the widget itself, but for a status text).
  QLabel* label() const { return label_; }

  // Makes this a status text, one that the program writes as it goes. It shows only in the part of
  // its box above the visible controls created after it that lie over the box, so none of it is
  // drawn under them; a text that outgrows that part scrolls in it, keeping its latest line in view,
  // and shows its whole text as its tooltip.
  void makeStatusText();
  bool isStatusText() const { return box_ != nullptr; }
  Rect shownBounds() const override;
  // Whether all of the text is in view; false while a status text has outgrown its box.
  bool wholeTextShown() const;
  // Fits a status text to its shown bounds again, after a control over it came, went or moved.
  void refit();

 protected:
  QWidget* fontWidget() const override;
  void fontChanged() override;

 private:
  void show();
  QLabel* label_;
  QWidget* box_ = nullptr;  // the status text's scrolling box around the label
  std::string text_;
  QColor color_{0, 0, 0};
  int lineSpacing_ = 0;
};

class EditField : public Control {
 public:
  EditField(Window* w, std::string name, int page, const Rect& r, const std::string& text);
  QWidget* widget() const override;
  std::string text() const;
  void setText(const std::string& text);
  ~EditField() override;
  // Types into the field as a user would.
  void type(const std::string& text);
  // Runs when the field loses the keyboard focus (the user moves to another control or window).
  std::function<void()> onLostFocus;

 private:
  QLineEdit* edit_;
  QPointer<QObject> focusWatch_;
};

// A non-editable drop-down list.
class PopupMenu : public Control {
 public:
  PopupMenu(Window* w, std::string name, int page, const Rect& r);
  QWidget* widget() const override;
  void addRow(const std::string& text);
  void removeRow(int row);
  void deleteAllRows();
  int rowCount() const;
  std::string rowText(int row) const;
  std::string text() const { return rowText(selectedRow()); }
  int selectedRow() const;
  // Sets the selection from code: runs no change handler. Rows outside the list select nothing.
  void setSelectedRow(int row);
  std::function<void()> onChange;
  // Chooses a row as a user would, running the change handler; false if the row does not exist or
  // the list is disabled or hidden.
  bool choose(int row);

 private:
  QComboBox* combo_;
  bool settingFromCode_ = false;
};

// An editable combo box.
class ComboBox : public Control {
 public:
  ComboBox(Window* w, std::string name, int page, const Rect& r);
  QWidget* widget() const override;
  void addRow(const std::string& text);
  void deleteAllRows();
  int rowCount() const;
  std::string rowText(int row) const;
  std::string text() const;
  // Both run the text-changed handler at once, before they return.
  void setText(const std::string& text);
  void setSelectedRow(int row);
  int selectedRow() const;
  std::function<void()> onTextChanged;
  // Replaces the text as a user's typing would.
  bool type(const std::string& text);

 private:
  void changed();
  QComboBox* combo_;
  bool quiet_ = false;
};

// A check box or radio button: a caption and an on/off value.
class ToggleButton : public Control {
 public:
  QWidget* widget() const override;
  bool value() const;
  void setValue(bool v);
  // The caption's colour (the style's own until set).
  QColor textColor() const;
  void setTextColor(const QColor& color);
  std::function<void()> onAction;
  // Clicks it as a user would: nothing happens while it is disabled or hidden.
  bool click();

 protected:
  ToggleButton(Window* w, std::string name, int page, const Rect& r, const std::string& caption,
               QAbstractButton* button);

 private:
  QAbstractButton* button_;
};

class CheckBox : public ToggleButton {
 public:
  CheckBox(Window* w, std::string name, int page, const Rect& r, const std::string& caption);
};

class RadioButton : public ToggleButton {
 public:
  RadioButton(Window* w, std::string name, int page, const Rect& r, const std::string& caption);
};

class ListBox : public Control {
 public:
  ListBox(Window* w, std::string name, int page, const Rect& r, int columns);
  QWidget* widget() const override;
  int columnCount() const;
  std::string heading(int column) const;
  void setHeading(int column, const std::string& text);
  int rowCount() const;
  // Adds a row with its first cell; returns its index.
  int addRow(const std::string& firstCell);
  void deleteAllRows();
  std::string cell(int row, int column) const;
  void setCell(int row, int column, const std::string& text);
  void setCellEditable(int row, int column, bool editable);
  // Edits a cell as a user would (only an editable cell takes the text); false when the cell
  // refused it.
  bool editCell(int row, int column, const std::string& text);
  void setHeadingsVisible(bool visible);

  // How cells show their bytes and store what the user types: UTF-8 (bytes that are not UTF-8 shown
  // as Latin-1), or the Mac's character set, which refuses an edit holding a character it lacks.
  enum class Charset { Utf8, MacRoman };
  void setCharset(Charset charset);
  // Runs after an edit was refused; the cell keeps its former bytes.
  std::function<void(int row, int column)> onEditRefused;

  // Fixed column widths in pixels that the user cannot change (by default the columns share the width).
  // `lastTakesTheRest`: the last column instead takes whatever width the others leave, also as the
  // list grows or shrinks, so nothing of it lies beyond the list's edge.
  void setColumnWidths(const std::vector<int>& widths, bool lastTakesTheRest = false);
  // Where a cell's text too long for its column loses letters (by default at its end; cells are
  // wrapped at spaces until this is set).
  void setElideMode(Qt::TextElideMode mode);
  // Each row's tooltip is the whole text of this column's cell (-1: no tooltips).
  void setToolTipColumn(int column);
  void setGridLines(bool shown);
  // Off: no cell can be edited by the user, whatever its own setting.
  void setUserEditable(bool editable);

 protected:
  // Rows as high as a line of the font, not the style's taller default.
  void fontChanged() override;

 private:
  QString shown(const std::string& bytes) const;
  void cellChanged(QTableWidgetItem* item);
  QTableWidget* table_;
  Charset charset_ = Charset::Utf8;
  int toolTipColumn_ = -1;
};

// Stores every value it is given; repaints at most about 30 times a second, and at its maximum.
class ProgressBar : public Control {
 public:
  ProgressBar(Window* w, std::string name, int page, const Rect& r);
  QWidget* widget() const override;
  int64_t maximum() const { return maximum_; }
  int64_t value() const { return value_; }
  void setMaximum(int64_t maximum);
  void setValue(int64_t value);
  // Paints the current value now.
  void repaintNow();
  int repaints() const { return repaints_; }

 private:
  void show(bool force);
  QProgressBar* bar_;
  int64_t maximum_ = 100;
  int64_t value_ = 0;
  int64_t lastPaintMs_ = -1000;
  int repaints_ = 0;
};

class DisclosureTriangle : public Control {
 public:
  DisclosureTriangle(Window* w, std::string name, int page, const Rect& r);
  QWidget* widget() const override;
  bool value() const { return open_; }
  void setValue(bool open);
  std::function<void()> onAction;
  bool click();

 private:
  QToolButton* button_;
  bool open_ = false;
};

class Separator : public Control {
 public:
  Separator(Window* w, std::string name, int page, const Rect& r);
  QWidget* widget() const override;

 private:
  QFrame* line_;
};

// Tabs on top; each page holds the controls created with its number.
class TabPanel : public Control {
 public:
  TabPanel(Window* w, std::string name, const Rect& r, const std::vector<std::string>& captions);
  QWidget* widget() const override { return box_; }
  int pageCount() const;
  std::string pageCaption(int page) const;
  // 1-based page number.
  int currentPage() const;
  void setCurrentPage(int page);
  QWidget* pageWidget(int page) const;
  // Top-left corner of the page area in the window's content coordinates.
  QPoint pageOrigin() const;

 private:
  QWidget* box_;
  QTabBar* tabs_;
  QStackedWidget* stack_;
};

}  // namespace wendrake::ui
