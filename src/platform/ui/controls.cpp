/*
 * Qt widgets behind a window's controls, each wrapping one widget that sits on a page of its
 * window at bounds kept in window coordinates. Control attaches the widget to its page, converts
 * the bounds to page coordinates, and runs every handler through runHandler with its window, so an
 * escaping error becomes a message box over that window. Each constructor stores bounds, then
 * attaches, then sets a pixel font, so the widget is placed twice, the second time under its real
 * parent. Text moves as byte strings, decoded by toQt and encoded by fromQt. Calls like push,
 * choose and click act as a user would and return false on a disabled or hidden control.
 */
#include "platform/ui/controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStackedWidget>
#include <QStylePainter>
#include <QStyleOptionComboBox>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <cmath>
#include <optional>

#include "platform/ui/application.h"
#include "platform/ui/fonts.h"
#include "platform/macres/macroman.h"
#include "platform/ui/window.h"

namespace wendrake::ui {

namespace {
// Data role under which list cells, list headings and drop-down rows keep the bytes code gave
// them, so reading back returns those bytes even when the shown text was decoded as MacRoman or
// Latin-1.
constexpr int kBytesRole = Qt::UserRole + 1;
// How a user starts editing an editable list cell.
const QAbstractItemView::EditTriggers kUserEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;

// Doubles each ampersand so Qt draws it instead of taking it as a mnemonic mark: "Save & Quit"
// becomes "Save && Quit"; caption readers replace "&&" with "&" to undo it.
QString escapeMnemonic(QString caption) { return caption.replace('&', "&&"); }

}  // namespace

// The timer is a function-local static, started on the first call, so that call returns about 0
// and later calls count from it; ProgressBar uses it to space its repaints.
int64_t elapsedMs() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer.elapsed();
}

// Any replacement character after UTF-8 decoding makes the bytes be taken as Latin-1 instead, one
// character per byte: a lone byte 0xE9 is not valid UTF-8, so it shows as the Latin-1 character
// for 0xE9.
QString toQt(const std::string& bytes) {
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (text.contains(QChar::ReplacementCharacter))
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return text;
}

// Always encodes as UTF-8, so text read back from a widget comes out as UTF-8 whichever way toQt
// decoded it.
std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

// ---------------------------------------------------------------------------------------------

Control::Control(Window* window, std::string name, int page) : window_(window), name_(std::move(name)), page_(page) {}

// Reparents the widget under its page, names it after the control so it can be found by name, and
// places it again now that the page origin applies; show is needed because a child added to an
// already shown parent stays hidden.
void Control::attach() {
  QWidget* w = widget();
  w->setParent(window_->pageParent(page_));
  w->setObjectName(QString::fromStdString(name_));
  setBounds(bounds_);
  w->show();
}

// isHidden reports the control's own setting, so a control on a page or window not yet shown still
// counts as visible.
bool Control::visible() const { return !widget()->isHidden(); }
void Control::setVisible(bool visible) {
  // Returning early spares the window a controlChanged call when nothing changes; status texts
  // depend on which later controls are visible.
  if (visible == this->visible()) return;
  widget()->setVisible(visible);
  window_->controlChanged();
}
bool Control::enabled() const { return widget()->isEnabled(); }
void Control::setEnabled(bool enabled) { widget()->setEnabled(enabled); }

// Bounds stay in window coordinates; place converts them, and the window is told so that status
// texts below can shrink or grow.
void Control::setBounds(const Rect& r) {
  bounds_ = r;
  place();
  window_->controlChanged();
}

// Example: shown bounds at left 30, top 100 on a page whose origin is (10, 40) give the widget the
// geometry 20, 60 within the page.
void Control::place() {
  const Rect r = shownBounds();
  const QPoint origin = window_->pageOrigin(page_);
  widget()->setGeometry(r.left - origin.x(), r.top - origin.y(), r.width, r.height);
}

// The window goes along as the asking window, so the handler's dialogs open over it.
void Control::run(const std::function<void()>& handler) const { runHandler(handler, window_); }

// Applies to fontWidget, which differs from widget for a status text, and sets the size in pixels;
// fontChanged then lets a control relayout for the new line height.
void Control::setFont(const FontSpec& spec) {
  QWidget* target = fontWidget();
  QFont font = target->font();
  font.setFamily(builtInFamily(spec.family));
  font.setPixelSize(spec.size);
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  target->setFont(font);
  fontChanged();
}

// ---------------------------------------------------------------------------------------------

PushButton::PushButton(Window* w, std::string name, int page, const Rect& r, const std::string& caption)
    : Control(w, std::move(name), page), button_(new QPushButton) {
  button_->setText(escapeMnemonic(toQt(caption)));
  // No auto-default, so keyboard focus alone never makes this the button that Return presses; only
  // setDefault does.
  button_->setAutoDefault(false);
  button_->setFocusPolicy(Qt::StrongFocus);
  // onAction is read when the click arrives, so a handler assigned after construction is the one
  // that runs.
  QObject::connect(button_, &QPushButton::clicked, [this] {
    run(onAction);
  });
  setBounds(r);
  attach();
  setFont({12});
}

QWidget* PushButton::widget() const { return button_; }
std::string PushButton::caption() const { return fromQt(button_->text().replace("&&", "&")); }
void PushButton::setCaption(const std::string& caption) { button_->setText(escapeMnemonic(toQt(caption))); }

// Runs the handler directly rather than clicking the widget, and only for an enabled, shown
// button.
bool PushButton::push() {
  if (!enabled() || !visible()) return false;
  run(onAction);
  return true;
}

// Keeps Qt's default flag and the window's record together; clearing only empties the window's
// record when it holds this button, so clearing another button leaves the real default alone.
void PushButton::setDefault(bool isDefault) {
  button_->setDefault(isDefault);
  if (isDefault) window()->setDefaultButton(this);
  else if (window()->defaultButton() == this) window()->setDefaultButton(nullptr);
}

// Answers from the window's record, not from Qt's flag.
bool PushButton::isDefault() const { return window()->defaultButton() == this; }

// ---------------------------------------------------------------------------------------------

StaticText::StaticText(Window* w, std::string name, int page, const Rect& r, const std::string& text, bool multiline)
    : Control(w, std::move(name), page), label_(new QLabel) {
  label_->setWordWrap(multiline);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text, so markup-like text is shown as written; setText later switches to rich text only
  // for a fixed line spacing.
  label_->setTextFormat(Qt::PlainText);
  setBounds(r);
  attach();
  setFont({10});
  // Set after the font so the first layout uses the final font; setTextColor then applies the
  // color already held in color_.
  setText(text);
  setTextColor(color_);
}

namespace {
// A status text's box: its label at the top, or, when the text is taller than the box, scrolled to
// the text's end with a scroll bar at the right. Nothing of the label is drawn outside the box.
class TextBox : public QWidget {
 public:
  // The scroll bar moves the label up by its value: a value of 40 puts the label's top at -40, so
  // the box shows the text from its 40th pixel.
  explicit TextBox(QLabel* label) : label_(label), bar_(new QScrollBar(Qt::Vertical, this)) {
    label_->setParent(this);
    label_->show();
    bar_->hide();
    QObject::connect(bar_, &QScrollBar::valueChanged, label_, [this](int value) { label_->move(0, -value); });
  }

  // Lays the text out in the box's present size.
  void fit() {
    const int w = width();
    const int h = height();
    // Checked at full width; when the text fits, the label fills the box and any scroll bar and
    // tooltip go away.
    if (label_->heightForWidth(w) <= h) {
      bar_->hide();
      label_->setGeometry(0, 0, w, h);
      setToolTip(QString());
      return;
    }
    // From here the text overflows, so it is measured again at the width left beside the bar.
    const int barWidth = bar_->sizeHint().width();
    // The label lays its lines out a whole number of pixels apart.
    const int line = std::max(1, static_cast<int>(std::ceil(QFontMetricsF(label_->font()).height())));
    // Scrolled to its end, the text starts with a whole line at the top of the box.
    const int hidden = (label_->heightForWidth(std::max(1, w - barWidth)) - h + line - 1) / line * line;
    bar_->setGeometry(w - barWidth, 0, barWidth, h);
    bar_->setRange(0, std::max(0, hidden));
    bar_->setPageStep(h);
    bar_->setSingleStep(line);
    // The label spans from -maximum to the box's bottom, so at the largest scroll value its last
    // line ends at the bottom of the box.
    label_->setGeometry(0, -bar_->maximum(), std::max(1, w - barWidth), h + bar_->maximum());
    bar_->setValue(bar_->maximum());  // the latest line in view
    bar_->show();
    // While the text scrolls, the whole text is also offered as a tooltip, wrapped at white space.
    setToolTip(Qt::convertFromPlainText(label_->text(), Qt::WhiteSpaceNormal));
  }
  bool scrolls() const { return !bar_->isHidden(); }

 protected:
  void resizeEvent(QResizeEvent*) override { fit(); }
  // The wheel scrolls the bar only when the text scrolls; otherwise the event is ignored and goes
  // on to the parent.
  void wheelEvent(QWheelEvent* event) override {
    if (scrolls()) QCoreApplication::sendEvent(bar_, event);
    else event->ignore();
  }

 private:
  QLabel* label_;
  QScrollBar* bar_;
};
}  // namespace

// For a status text, geometry and visibility go to the box, which holds the label.
QWidget* StaticText::widget() const { return box_ ? box_ : static_cast<QWidget*>(label_); }
QWidget* StaticText::fontWidget() const { return label_; }
// A new font changes the line height, so the box lays its text out again.
void StaticText::fontChanged() { refit(); }

void StaticText::setText(const std::string& text) {
  text_ = text;
  show();
}

// Does nothing the second time. The label's parent and hidden state are read first because TextBox
// reparents and shows the label; the box then takes both, and takes the control's name so a lookup
// by name finds the box.
void StaticText::makeStatusText() {
  if (box_) return;
  QWidget* parent = label_->parentWidget();
  const bool hidden = label_->isHidden();
  label_->setObjectName("text");
  auto* box = new TextBox(label_);
  box_ = box;
  box_->setParent(parent);
  box_->setObjectName(QString::fromStdString(name()));
  box_->setVisible(!hidden);
  refit();
}

// Only a status text shrinks; a plain label keeps its stored bounds.
Rect StaticText::shownBounds() const {
  const Rect b = bounds();
  if (!box_) return b;
  // The controls created later lie above this one: the text ends where the first of them that lies
  // across its box begins.
  int bottom = b.top + b.height;
  bool later = false;
  // Walks the window's controls in creation order, counting only those after this one on the same
  // page that are visible, non-empty and overlap it across; the highest top strictly inside the
  // box wins. Example: text at top 100, height 200, a later button at top 250 leaves a height of
  // 150.
  for (const Control* other : window()->controls()) {
    if (other == this) {
      later = true;
      continue;
    }
    if (!later || other->page() != page() || !other->visible()) continue;
    const Rect o = other->bounds();
    const bool across = o.left < b.left + b.width && o.left + o.width > b.left && o.height > 0 && o.width > 0;
    if (across && o.top > b.top && o.top < bottom) bottom = o.top;
  }
  return {b.left, b.top, b.width, bottom - b.top};
}

// A plain label has no box to refit; a status text is placed again before fit so fit sees the
// present size.
void StaticText::refit() {
  if (!box_) return;
  place();
  static_cast<TextBox*>(box_)->fit();
}

// A status text asks whether its bar is hidden; a plain label compares the height its text needs
// at its width with its height.
bool StaticText::wholeTextShown() const {
  if (box_) return !static_cast<TextBox*>(box_)->scrolls();
  return label_->heightForWidth(label_->width()) <= label_->height();
}

void StaticText::setLineSpacing(int pixels) {
  lineSpacing_ = pixels;
  show();
}

// Line ends are made uniform first: "a\r\nb\rc" becomes "a\nb\nc". A spacing of zero or less keeps
// plain text; otherwise the text is HTML-escaped, each newline becomes a break, and pre-wrap keeps
// runs of spaces.
void StaticText::show() {
  QString shown = toQt(text_);
  shown.replace("\r\n", "\n");
  shown.replace('\r', '\n');
  if (lineSpacing_ <= 0) {
    label_->setTextFormat(Qt::PlainText);
    label_->setText(shown);
  } else {
    label_->setTextFormat(Qt::RichText);
    label_->setText(
        QString("<p style=\"margin:0; line-height:%1px; -qt-line-height-type:fixed; white-space:pre-wrap\">%2</p>")
            .arg(lineSpacing_)
            .arg(shown.toHtmlEscaped().replace('\n', "<br>")));
  }
  refit();
}

// The color is set for the disabled group too, so a disabled label keeps it instead of greying.
void StaticText::setTextColor(const QColor& color) {
  color_ = color;
  QPalette p = label_->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Disabled, QPalette::WindowText, color);
  label_->setPalette(p);
}

// Top alignment is always kept, whatever horizontal alignment is asked.
void StaticText::setAlignment(Qt::Alignment alignment) { label_->setAlignment(alignment | Qt::AlignTop); }

// ---------------------------------------------------------------------------------------------

namespace {
// Runs a field's lost-focus handler. It lives with the field's widget, and the field takes it away
// when it goes first, so it never reaches a field that is gone.
class FocusWatch : public QObject {
 public:
  // Parented to the widget, so Qt deletes it with the widget; handler_ refers to the field's
  // member, so a handler assigned later is the one that runs.
  FocusWatch(QObject* widget, const std::function<void()>& handler, Window* window)
      : QObject(widget), handler_(handler), window_(window) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) runHandler(handler_, window_);
    // The base filter does not consume the event, so the field still handles its loss of focus.
    return QObject::eventFilter(watched, event);
  }

 private:
  const std::function<void()>& handler_;
  Window* window_;
};
}  // namespace

EditField::EditField(Window* w, std::string name, int page, const Rect& r, const std::string& text)
    : Control(w, std::move(name), page), edit_(new QLineEdit) {
  // Made before the text is set and the field attached, from the field's own onLostFocus member.
  focusWatch_ = new FocusWatch(edit_, onLostFocus, w);
  edit_->setText(toQt(text));
  setBounds(r);
  attach();
  setFont({11});
}

EditField::~EditField() { delete focusWatch_; }

QWidget* EditField::widget() const { return edit_; }
std::string EditField::text() const { return fromQt(edit_->text()); }
void EditField::setText(const std::string& text) { edit_->setText(toQt(text)); }
// Replaces the whole text by selecting all and inserting, as typing over a selection would, rather
// than setting it.
void EditField::type(const std::string& text) {
  edit_->selectAll();
  edit_->insert(toQt(text));
}

// ---------------------------------------------------------------------------------------------

namespace {
// A drop-down list as a classic Mac shows one: the opened list is as wide as its widest row (Qt
// widens it), and a chosen row too long for the closed control ends in an ellipsis instead of being
// cut off unannounced.
class DropDownList : public QComboBox {
 protected:
  // Draws frame and arrow first, then the label with the current text elided at the right to the
  // edit field's width.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
  }
};
}  // namespace

PopupMenu::PopupMenu(Window* w, std::string name, int page, const Rect& r)
    : Control(w, std::move(name), page), combo_(new DropDownList) {
  combo_->setEditable(false);
  // Up to 30 rows show in the opened list before it scrolls.
  combo_->setMaxVisibleItems(30);
  // Only a user's choice reaches the handler: `activated` is not sent for selections set from code.
  QObject::connect(combo_, &QComboBox::activated, [this](int) {
    run(onChange);
  });
  setBounds(r);
  attach();
  setFont({12});
}

QWidget* PopupMenu::widget() const { return combo_; }
void PopupMenu::addRow(const std::string& text) {
  // Adding the first row would select it; a list that code has not selected stays unselected.
  int before = combo_->currentIndex();
  // The row keeps the bytes code gave as data; rowText returns those bytes, not the decoded text.
  combo_->addItem(toQt(text), QByteArray::fromStdString(text));
  // Only undone when no row was selected before and adding one selected it.
  if (before < 0 && combo_->currentIndex() != before) combo_->setCurrentIndex(-1);
}
void PopupMenu::removeRow(int row) {
  if (row >= 0 && row < combo_->count()) combo_->removeItem(row);
}
void PopupMenu::deleteAllRows() { combo_->clear(); }
int PopupMenu::rowCount() const { return combo_->count(); }
std::string PopupMenu::rowText(int row) const {
  if (row < 0 || row >= combo_->count()) return {};
  return combo_->itemData(row).toByteArray().toStdString();
}
int PopupMenu::selectedRow() const { return combo_->currentIndex(); }
// A row out of range clears the selection; no handler runs.
void PopupMenu::setSelectedRow(int row) { combo_->setCurrentIndex(row >= 0 && row < combo_->count() ? row : -1); }

// Runs onChange even when the row was already selected, since a user choosing a row would.
bool PopupMenu::choose(int row) {
  if (row < 0 || row >= combo_->count() || !enabled() || !visible()) return false;
  combo_->setCurrentIndex(row);
  run(onChange);
  return true;
}

// ---------------------------------------------------------------------------------------------

ComboBox::ComboBox(Window* w, std::string name, int page, const Rect& r)
    : Control(w, std::move(name), page), combo_(new QComboBox) {
  combo_->setEditable(true);
  // No insert policy, so Return in the text field never adds a row.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMaxVisibleItems(30);
  // A user's typing and a user's choice of a row both change the text.
  QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString&) { changed(); });
  QObject::connect(combo_, &QComboBox::activated, [this](int) { changed(); });
  setBounds(r);
  attach();
  setFont({12});
  combo_->setEditText(QString());
}

QWidget* ComboBox::widget() const { return combo_; }

// quiet_ silences the handler while code changes the text; Qt's signals raised during those
// changes end here.
void ComboBox::changed() {
  if (!quiet_) run(onTextChanged);
}

// addItem and clear can replace the edit text, so the text is kept across them and put back
// without reaching the handler.
void ComboBox::addRow(const std::string& text) {
  quiet_ = true;
  QString keep = combo_->currentText();
  combo_->addItem(toQt(text));
  combo_->setEditText(keep);
  quiet_ = false;
}

void ComboBox::deleteAllRows() {
  quiet_ = true;
  QString keep = combo_->currentText();
  combo_->clear();
  combo_->setEditText(keep);
  quiet_ = false;
}

int ComboBox::rowCount() const { return combo_->count(); }
// Returns the row's text encoded as UTF-8, not stored bytes.
std::string ComboBox::rowText(int row) const {
  if (row < 0 || row >= combo_->count()) return {};
  return fromQt(combo_->itemText(row));
}
std::string ComboBox::text() const { return fromQt(combo_->currentText()); }

// The change itself is quiet, then the handler runs once, so a text set from code does reach
// onTextChanged, unlike PopupMenu's setSelectedRow.
void ComboBox::setText(const std::string& text) {
  quiet_ = true;
  combo_->setEditText(toQt(text));
  quiet_ = false;
  changed();
}

// A row out of range is ignored; otherwise the row is selected, its text copied into the field,
// and the handler runs once.
void ComboBox::setSelectedRow(int row) {
  if (row < 0 || row >= combo_->count()) return;
  quiet_ = true;
  combo_->setCurrentIndex(row);
  combo_->setEditText(combo_->itemText(row));
  quiet_ = false;
  changed();
}

int ComboBox::selectedRow() const { return combo_->currentIndex(); }

// Like setText, but refused on a disabled or hidden control, as a user's typing would be.
bool ComboBox::type(const std::string& text) {
  if (!enabled() || !visible()) return false;
  quiet_ = true;
  combo_->setEditText(toQt(text));
  quiet_ = false;
  changed();
  return true;
}

// ---------------------------------------------------------------------------------------------

ToggleButton::ToggleButton(Window* w, std::string name, int page, const Rect& r, const std::string& caption,
                           QAbstractButton* button)
    : Control(w, std::move(name), page), button_(button) {
  button_->setText(escapeMnemonic(toQt(caption)));
  // clicked comes from a user's click and from click() below, not from setValue, so only those run
  // onAction.
  QObject::connect(button_, &QAbstractButton::clicked, [this](bool) {
    run(onAction);
  });
  setBounds(r);
  attach();
  setFont({12});
}
QWidget* ToggleButton::widget() const { return button_; }
bool ToggleButton::value() const { return button_->isChecked(); }
void ToggleButton::setValue(bool v) { button_->setChecked(v); }
QColor ToggleButton::textColor() const { return button_->palette().color(QPalette::WindowText); }
// Both text roles are set, so the caption takes the color whichever role the style draws it with;
// textColor reads WindowText.
void ToggleButton::setTextColor(const QColor& color) {
  QPalette palette = button_->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  button_->setPalette(palette);
}
// Clicks the Qt widget, which toggles the check and sends clicked, so the handler runs through the
// signal.
bool ToggleButton::click() {
  if (!enabled() || !visible()) return false;
  button_->click();
  return true;
}

CheckBox::CheckBox(Window* w, std::string name, int page, const Rect& r, const std::string& caption)
    : ToggleButton(w, std::move(name), page, r, caption, new QCheckBox) {}

RadioButton::RadioButton(Window* w, std::string name, int page, const Rect& r, const std::string& caption)
    : ToggleButton(w, std::move(name), page, r, caption, new QRadioButton) {}

// ---------------------------------------------------------------------------------------------

ListBox::ListBox(Window* w, std::string name, int page, const Rect& r, int columns)
    : Control(w, std::move(name), page), table_(new QTableWidget(0, columns)) {
  // Whole single rows are selected, columns share the width with no horizontal scrolling, and no
  // row numbers show.
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(kUserEditTriggers);
  // Each column starts with an empty heading item; heading() returns an empty string for it, as it
  // holds no bytes.
  for (int c = 0; c < columns; ++c) table_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
  // Every change Qt reports reaches cellChanged; code changes block the signal so only edits
  // arrive.
  QObject::connect(table_, &QTableWidget::itemChanged, [this](QTableWidgetItem* item) { cellChanged(item); });
  setBounds(r);
  attach();
  setFont({12});
}

QWidget* ListBox::widget() const { return table_; }

// MacRoman cells are decoded from MacRoman; others go through toQt.
QString ListBox::shown(const std::string& bytes) const {
  if (charset_ == Charset::MacRoman) return QString::fromStdString(macroman::toUtf8(bytes));
  return toQt(bytes);
}

// A cell keeps its bytes until the user edits it; only then is its text encoded.
void ListBox::cellChanged(QTableWidgetItem* item) {
  const std::string before = item->data(kBytesRole).toByteArray().toStdString();
  // Text still equal to the shown bytes means no edit, for instance an editor opened and closed,
  // and the bytes stay as they were.
  if (shown(before) == item->text()) return;
  std::optional<std::string> bytes = fromQt(item->text());
  // Text with a character MacRoman has no byte for leaves no bytes.
  if (charset_ == Charset::MacRoman) bytes = macroman::fromUtf8(*bytes);
  // A refused edit puts the shown text back with signals blocked, so cellChanged is not entered
  // again, then reports the cell to onEditRefused if one is set.
  if (!bytes) {
    {
      const QSignalBlocker block(table_);
      item->setText(shown(before));
    }
    if (onEditRefused) run([&] { onEditRefused(item->row(), item->column()); });
    return;
  }
  // setData raises itemChanged too, so the signal is blocked while the new bytes are stored.
  const QSignalBlocker block(table_);
  item->setData(kBytesRole, QByteArray::fromStdString(*bytes));
}

// The stored bytes stay; only the shown text of every cell is decoded again.
void ListBox::setCharset(Charset charset) {
  charset_ = charset;
  const QSignalBlocker block(table_);
  for (int r = 0; r < table_->rowCount(); ++r)
    for (int c = 0; c < table_->columnCount(); ++c)
      if (auto* item = table_->item(r, c)) item->setText(shown(item->data(kBytesRole).toByteArray().toStdString()));
}

void ListBox::fontChanged() {
  // A minimum of 1 lets rows shrink to font height plus 4 pixels even below Qt's default minimum
  // row height.
  table_->verticalHeader()->setMinimumSectionSize(1);
  table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 4);
}

void ListBox::setHeadingsVisible(bool visible) { table_->horizontalHeader()->setVisible(visible); }

int ListBox::columnCount() const { return table_->columnCount(); }

// A column out of range has no heading item and gives an empty string.
std::string ListBox::heading(int column) const {
  auto* item = table_->horizontalHeaderItem(column);
  return item ? item->data(kBytesRole).toByteArray().toStdString() : std::string();
}

void ListBox::setHeading(int column, const std::string& text) {
  if (column < 0 || column >= table_->columnCount()) return;
  auto* item = new QTableWidgetItem(toQt(text));
  item->setData(kBytesRole, QByteArray::fromStdString(text));
  table_->setHorizontalHeaderItem(column, item);
}

int ListBox::rowCount() const { return table_->rowCount(); }

// Each cell is selectable and enabled but not editable until setCellEditable; the new row's index
// is returned.
int ListBox::addRow(const std::string& firstCell) {
  int row = table_->rowCount();
  table_->insertRow(row);
  for (int c = 0; c < table_->columnCount(); ++c) {
    auto* item = new QTableWidgetItem();
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    table_->setItem(row, c, item);
  }
  setCell(row, 0, firstCell);
  return row;
}

void ListBox::deleteAllRows() { table_->setRowCount(0); }

std::string ListBox::cell(int row, int column) const {
  auto* item = table_->item(row, column);
  return item ? item->data(kBytesRole).toByteArray().toStdString() : std::string();
}

// A cell out of range is ignored. The signal is blocked so text set from code skips cellChanged; a
// cell in the tooltip column also gives its shown text to every cell of its row as tooltip.
void ListBox::setCell(int row, int column, const std::string& text) {
  auto* item = table_->item(row, column);
  if (!item) return;
  const QSignalBlocker block(table_);
  item->setData(kBytesRole, QByteArray::fromStdString(text));
  item->setText(shown(text));
  if (column == toolTipColumn_)
    for (int c = 0; c < table_->columnCount(); ++c)
      if (auto* cell = table_->item(row, c)) cell->setToolTip(item->text());
}

void ListBox::setCellEditable(int row, int column, bool editable) {
  auto* item = table_->item(row, column);
  if (!item) return;
  auto flags = item->flags();
  item->setFlags(editable ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
}

// The text is set without blocking, so cellChanged encodes or refuses it as for a user; the result
// is false when it was refused and restored.
bool ListBox::editCell(int row, int column, const std::string& text) {
  auto* item = table_->item(row, column);
  if (!item || !(item->flags() & Qt::ItemIsEditable) || !enabled()) return false;
  item->setText(toQt(text));  // goes through itemChanged like a user's edit
  return item->text() == toQt(text);
}

// Only columns with a given width become fixed; later columns keep the stretch set when the list
// was made, and the last one stretches again when asked.
void ListBox::setColumnWidths(const std::vector<int>& widths, bool lastTakesTheRest) {
  QHeaderView* header = table_->horizontalHeader();
  header->setStretchLastSection(lastTakesTheRest);
  for (int c = 0; c < table_->columnCount() && c < static_cast<int>(widths.size()); ++c) {
    header->setSectionResizeMode(c, QHeaderView::Fixed);
    header->resizeSection(c, widths[static_cast<size_t>(c)]);
  }
  if (lastTakesTheRest && table_->columnCount() > 0)
    header->setSectionResizeMode(table_->columnCount() - 1, QHeaderView::Stretch);
}

void ListBox::setElideMode(Qt::TextElideMode mode) {
  table_->setTextElideMode(mode);
  // A wrapped cell would break a long text at its spaces and elide only its first line.
  table_->setWordWrap(false);
}

// Each row's cell in that column gives its shown text as tooltip to every cell of the row; a row
// with no such cell, or a column out of range, clears them.
void ListBox::setToolTipColumn(int column) {
  toolTipColumn_ = column;
  for (int r = 0; r < table_->rowCount(); ++r) {
    const auto* source = table_->item(r, column);
    for (int c = 0; c < table_->columnCount(); ++c)
      if (auto* cell = table_->item(r, c)) cell->setToolTip(source ? source->text() : QString());
  }
}

void ListBox::setGridLines(bool shown) { table_->setShowGrid(shown); }

// Turning user editing off leaves cells' editable flags alone, so editCell still works.
void ListBox::setUserEditable(bool editable) {
  table_->setEditTriggers(editable ? kUserEditTriggers : QAbstractItemView::NoEditTriggers);
}

// ---------------------------------------------------------------------------------------------

ProgressBar::ProgressBar(Window* w, std::string name, int page, const Rect& r)
    : Control(w, std::move(name), page), bar_(new QProgressBar) {
  bar_->setTextVisible(false);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  setBounds(r);
  attach();
}

QWidget* ProgressBar::widget() const { return bar_; }

// A new maximum always repaints.
void ProgressBar::setMaximum(int64_t maximum) {
  maximum_ = maximum;
  show(true);
}

// Values below the maximum are throttled, but reaching the maximum always repaints, so a finished
// bar shows full.
void ProgressBar::setValue(int64_t value) {
  value_ = value;
  show(value_ >= maximum_);
}

void ProgressBar::repaintNow() { show(true); }

void ProgressBar::show(bool force) {
  int64_t now = elapsedMs();
  // At most one repaint every 33 milliseconds unless forced.
  if (!force && now - lastPaintMs_ < 33) return;
  lastPaintMs_ = now;
  // QProgressBar counts in int: show the value as a share of 1,000,000 steps.
  constexpr int kSteps = 1000000;
  int shown = 0;
  // Example: value 250 of 1000 shows 250000 of the steps; values below 0 or above the maximum are
  // clamped, and a maximum of 0 or less shows an empty bar.
  if (maximum_ > 0) {
    int64_t v = std::clamp<int64_t>(value_, 0, maximum_);
    shown = static_cast<int>(static_cast<double>(v) / static_cast<double>(maximum_) * kSteps);
  }
  bar_->setRange(0, kSteps);
  bar_->setValue(shown);
  // repaint paints at once, so the bar moves even while a long step keeps the event loop from
  // running.
  if (bar_->isVisible()) bar_->repaint();
  ++repaints_;
}

// ---------------------------------------------------------------------------------------------

DisclosureTriangle::DisclosureTriangle(Window* w, std::string name, int page, const Rect& r)
    : Control(w, std::move(name), page), button_(new QToolButton) {
  button_->setAutoRaise(true);
  button_->setArrowType(Qt::RightArrow);
  // The state flips before the handler runs, so onAction sees the new state; setValue alone runs
  // no handler.
  QObject::connect(button_, &QToolButton::clicked, [this] {
    setValue(!open_);
    run(onAction);
  });
  setBounds(r);
  attach();
}
QWidget* DisclosureTriangle::widget() const { return button_; }
void DisclosureTriangle::setValue(bool open) {
  open_ = open;
  button_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}
// Clicks the Qt widget, so the state flips and the handler runs through the clicked signal.
bool DisclosureTriangle::click() {
  if (!enabled() || !visible()) return false;
  button_->click();
  return true;
}

// ---------------------------------------------------------------------------------------------

Separator::Separator(Window* w, std::string name, int page, const Rect& r)
    : Control(w, std::move(name), page), line_(new QFrame) {
  line_->setFrameShape(QFrame::HLine);
  line_->setFrameShadow(QFrame::Sunken);
  setBounds(r);
  attach();
}
QWidget* Separator::widget() const { return line_; }

// ---------------------------------------------------------------------------------------------

TabPanel::TabPanel(Window* w, std::string name, const Rect& r, const std::vector<std::string>& captions)
    : Control(w, std::move(name), 0), box_(new QWidget), tabs_(new QTabBar(box_)), stack_(new QStackedWidget(box_)) {
  // Each caption gets a tab and a framed page in the stack, in the same order.
  for (const auto& caption : captions) {
    tabs_->addTab(escapeMnemonic(toQt(caption)));
    auto* page = new QFrame;
    page->setFrameShape(QFrame::StyledPanel);
    stack_->addWidget(page);
  }
  tabs_->setDrawBase(false);
  QFont font = tabs_->font();
  font.setPixelSize(12);
  tabs_->setFont(font);
  // The tab bar is measured after its 12-pixel font is set; the pages fill the rest of the panel's
  // height below it.
  const int tabHeight = tabs_->sizeHint().height();
  tabs_->setGeometry(0, 0, r.width, tabHeight);
  stack_->setGeometry(0, tabHeight, r.width, r.height - tabHeight);
  QObject::connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
  // The panel registers with the window before it is placed and attached.
  w->setTabPanel(this);
  setBounds(r);
  attach();
}

int TabPanel::pageCount() const { return tabs_->count(); }
// Pages are numbered from 1, so page n is tab n - 1; a page out of range gives an empty caption.
std::string TabPanel::pageCaption(int page) const { return fromQt(tabs_->tabText(page - 1).replace("&&", "&")); }
int TabPanel::currentPage() const { return tabs_->currentIndex() + 1; }
void TabPanel::setCurrentPage(int page) { tabs_->setCurrentIndex(page - 1); }
QWidget* TabPanel::pageWidget(int page) const { return stack_->widget(page - 1); }
// The pages' area in window coordinates: panel bounds at top 50 with a 24-pixel tab bar give an
// origin at top 74.
QPoint TabPanel::pageOrigin() const {
  Rect r = bounds();
  return {r.left, r.top + stack_->y()};
}

}  // namespace wendrake::ui
