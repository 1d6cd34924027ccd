#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "platform/io/filekinds.h"
#include "platform/ui/controls.h"
#include "platform/ui/runinput.h"
#include "platform/ui/window.h"

namespace wendrake::ui {

namespace {
// One name filter per kind of the request; files of kinds without an extension are told apart by
// their stamped type, which a name filter cannot see, so those kinds offer every file.
QStringList nameFilters(const std::string& filter) {
  QStringList filters;
  bool any = filter.empty();
  for (const auto& name : filekinds::splitFilter(filter)) {
    if (name == "special/any") {
      any = true;
      continue;
    }
    const FileKind* kind = filekinds::find(name);
    if (!kind || kind->extensions.empty()) continue;
    QStringList patterns;
    for (const auto& ext : filekinds::splitFilter(kind->extensions)) {
      QString e = QString::fromStdString(ext);
      patterns << "*" + e.toLower() << "*" + e.toUpper();
    }
    filters << QString("%1 (%2)").arg(QString::fromStdString(name), patterns.join(' '));
  }
  if (any || filters.isEmpty()) filters << "Any file (*)";
  return filters;
}

// Puts the prompt in a row of its own above everything else of the dialog (the file list too): the
// grid's rows move down by one.
void addPromptOnTop(QFileDialog& dialog, const std::string& text) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  struct Cell {
    QLayoutItem* item;
    int row, column, rowSpan, columnSpan;
  };
  std::vector<Cell> cells;
  for (int i = grid->count() - 1; i >= 0; --i) {
    Cell c{nullptr, 0, 0, 0, 0};
    grid->getItemPosition(i, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
    c.item = grid->takeAt(i);
    cells.push_back(c);
  }
  const int columns = std::max(1, grid->columnCount());
  for (auto it = cells.rbegin(); it != cells.rend(); ++it)
    grid->addItem(it->item, it->row + 1, it->column, it->rowSpan, it->columnSpan);
  auto* prompt = new QLabel(toQt(text), &dialog);
  prompt->setObjectName("prompt");
  prompt->setWordWrap(true);
  grid->addWidget(prompt, 0, 0, 1, columns);
}

// Drawn as nothing, but a place where a line may end.
constexpr char16_t kZeroWidthSpace = u'\u200B';

// A text as a label shows it, with the line break opportunities added to it marked.
struct Breakable {
  QString shown;
  std::vector<bool> added;  // per character of `shown`
};

// A path without spaces or hyphens is one word to the line breaker, and a word wider than its line
// runs past the box's edge, cut mid-glyph. Every piece between two break opportunities that is wider
// than `room` gets one between any two of its characters (never inside one: an accent stays with
// its letter), except that the marks around a name (the quotes, a colon) stay with its first and
// last letter; narrower pieces, and so the texts of every other box, stay as they are.
Breakable breakableEverywhere(const QString& text, const QFontMetrics& metrics, int room) {
  Breakable b;
  auto keep = [&b](const QString& part) {
    b.shown += part;
    b.added.insert(b.added.end(), static_cast<size_t>(part.size()), false);
  };
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
  qsizetype start = 0;
  for (qsizetype end = lines.toNextBoundary(); end != -1; start = end, end = lines.toNextBoundary()) {
    const QString piece = text.mid(start, end - start);
    if (metrics.horizontalAdvance(piece.trimmed()) <= room) {
      keep(piece);
      continue;
    }
    qsizetype first = 0, last = piece.size();
    for (qsizetype i = 0; i < piece.size(); ++i) {
      if (!piece[i].isLetterOrNumber()) continue;
      if (last == piece.size()) first = i;
      last = i;
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, piece);
    qsizetype from = 0;
    for (qsizetype to = characters.toNextBoundary(); to != -1; from = to, to = characters.toNextBoundary()) {
      if (from > first && from <= last) {
        b.shown += QChar(kZeroWidthSpace);
        b.added.push_back(true);
      }
      keep(piece.mid(from, to - from));
    }
  }
  return b;
}

// Texts compared as the user reads them: without the breaks, whatever form the line ends took.
QString readable(QString text) {
  return text.remove(QChar(kZeroWidthSpace)).replace(QChar::ParagraphSeparator, u'\n');
}

// The room a frame takes around a window, where the system has told it (the window a box opens over
// was placed long ago); never less than Qt's own placement of a dialog assumes: 40 pixels above, 10 below.
int frameHeight(const QWidget* box) {
  auto frame = [](const QWidget* w) { return w->frameGeometry().height() - w->height(); };
  const QWidget* parent = box->parentWidget();
  return std::max({frame(box), parent ? frame(parent->window()) : 0, 50});
}

// A message too long for the screen, in a scrolling area that wraps at spaces where it can and
// anywhere else. The user selects and copies from it as from a label; the copy is the engine's words as
// they were given: a text document would turn a no-break space in a file's name into a space.
class ScrollingText : public QPlainTextEdit {
 public:
  ScrollingText(QWidget* parent, const QString& text) : QPlainTextEdit(parent), text_(text) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // Drawn on the box's own background, as the box's label is.
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
    setPlainText(text);
    // The document makes one place of a line end, CR LF as well as CR or LF alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
      ends_.push_back(i + 1);
    }
  }

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(text_.mid(at(cursor.selectionStart()), at(cursor.selectionEnd()) - at(cursor.selectionStart())));
    return data;
  }

 private:
  // Where the document's place `position` begins in the text.
  qsizetype at(int position) const {
    if (position <= 0 || ends_.empty()) return 0;
    return ends_[std::min(static_cast<size_t>(position), ends_.size()) - 1];
  }

  QString text_;
  std::vector<qsizetype> ends_;  // per place of the document, where it ends in the text
};

// A message box that wraps a name too long for its widest line anywhere. The box first sizes itself
// for the text as the engine said it, so a text that fits shows exactly as in any other message box;
// only a piece that would still run past the edge is made breakable. A text that makes the box taller
// than the screen it opens on shows in a scrolling area instead, so that its button stays in sight.
class MessageBox : public QMessageBox {
 public:
  MessageBox(QWidget* parent, const QString& text) : QMessageBox(parent), text_(text) {
    setTextFormat(Qt::PlainText);
    setText(text);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (label_) return;
    label_ = findChild<QLabel*>("qt_msgbox_label");
    if (!label_) return;
    layout()->activate();  // the label takes the width the box just chose
    breakable_ = breakableEverywhere(text_, label_->fontMetrics(), label_->contentsRect().width());
    if (breakable_.shown != text_) setText(breakable_.shown);
    if (height() > roomOnScreen()) {
      scrollText();
    } else if (breakable_.shown != text_) {
      // The text stays selectable; what is copied from it (also as X11's selection, for a middle
      // click) must be the engine's words: a path pasted with invisible breaks in it names no file.
      QClipboard* clipboard = QGuiApplication::clipboard();
      connect(clipboard, &QClipboard::dataChanged, this, [this] { copyWithoutBreaks(QClipboard::Clipboard); });
      connect(clipboard, &QClipboard::selectionChanged, this, [this] { copyWithoutBreaks(QClipboard::Selection); });
    } else {
      return;
    }
    // The box was placed for the unbroken text, wider (or taller) than it now is: placed again for its
    // own size, it opens centred on its window as a box that needed no breaks does.
    if (!testAttribute(Qt::WA_Moved)) adjustPosition(parentWidget());
  }

 private:
  // The height the box may take on the screen it opens on (its window's), with its frame.
  int roomOnScreen() const {
    const QWidget* window = parentWidget() ? parentWidget()->window() : this;
    const QScreen* screen = window->screen();
    if (!screen) return QWIDGETSIZE_MAX;
    return screen->availableGeometry().height() - frameHeight(this);
  }

  // Puts the text in a scrolling area in the label's place, as wide as the label with a scroll bar
  // beside it, and as high as makes the box two thirds of the room: a box clearly lower than the
  // screen opens centred on its window more often.
  void scrollText() {
    auto* area = new ScrollingText(this, text_);
    area->setFont(label_->font());
    const int rest = height() - label_->height();
    const int lines = 3 * area->fontMetrics().lineSpacing();
    area->setFixedHeight(std::max(roomOnScreen() * 2 / 3 - rest, lines));
    area->setMinimumWidth(label_->width() + area->verticalScrollBar()->sizeHint().width());
    delete layout()->replaceWidget(label_, area);
    label_->hide();
    area->show();  // at once: the box sizes itself around its shown widgets only
    // The box sizes itself again, now around the area; its text stays the engine's.
    setText(text_);
  }

  void copyWithoutBreaks(QClipboard::Mode mode) {
    if (!label_->hasSelectedText()) return;
    const qsizetype from = label_->selectionStart();
    const qsizetype to = std::min(from + label_->selectedText().size(), breakable_.shown.size());
    QString exact;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i)
      if (!breakable_.added[static_cast<size_t>(i)]) exact += breakable_.shown[i];
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString copied = clipboard->text(mode);
    // Anything but the label's selection (another program's copy, this very correction) stays.
    if (copied != exact && readable(copied) == readable(exact)) clipboard->setText(exact, mode);
  }

  QString text_;
  QLabel* label_ = nullptr;
  Breakable breakable_;
};

// The window a dialog or box opens over: the window that asks, where it is on screen. The window the
// system holds active is no guide: right after a file dialog closed there is none until the event
// loop runs again, and a box would open at the screen's centre or over another tool window. Only a
// box that no window asked for goes over the active one.
QWidget* askingWindow() {
  if (auto* window = dynamic_cast<QWidget*>(AskingWindow::current()); window && window->isVisible()) return window;
  return QApplication::activeWindow();
}

// The engine that asked goes on without event processing once a dialog or box has closed: the windows
// under it would show the dialog's pixels until the run ends, but for this repaint.
void repaintUnder(const QDialog& dialog) {
  const QRect covered = dialog.frameGeometry();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != &dialog && window->isVisible() && window->frameGeometry().intersects(covered)) repaintWhole(*window);
}

// A save dialog that asks itself whether a taken name is to be replaced, with Qt's words, in the
// application's message box: Qt's own question cuts a long name at its widest line.
class SaveDialog : public QFileDialog {
 public:
  SaveDialog(QWidget* parent, bool asksBeforeReplacing) : QFileDialog(parent), asks_(asksBeforeReplacing) {
    setOption(QFileDialog::DontConfirmOverwrite, true);
  }

  void accept() override {
    if (asks_ && !mayReplace()) return;
    QFileDialog::accept();
  }

 private:
  bool mayReplace() {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return true;
    const QFileInfo info(files.first());
    // A folder's name opens the folder; a name where nothing stands takes nothing's place.
    if (info.isDir() || !info.exists()) return true;
    MessageBox box(this, QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(windowTitle());
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  bool asks_;
};
}  // namespace

std::optional<FileItem> QtDialogs::run(QFileDialog& dialog, DialogKind kind, const FileRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(toQt(request.title));
  const QString folder = toQt(folders_.startFolder(request));
  dialog.setDirectory(folder);
  if (kind == DialogKind::SaveFile && !request.suggestedName.empty())
    dialog.selectFile(folder + "/" + toQt(request.suggestedName));
  if (!request.actionCaption.empty()) dialog.setLabelText(QFileDialog::Accept, toQt(request.actionCaption));
  if (!request.prompt.empty()) addPromptOnTop(dialog, request.prompt);
  const int answer = dialog.exec();
  repaintUnder(dialog);
  if (answer != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  FileItem item(fromQt(files.first()));
  folders_.chosen(kind, item);
  return item;
}

std::optional<FileItem> QtDialogs::openFile(const FileRequest& request) {
  settleInputBeforeDialog();
  QFileDialog dialog(askingWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(nameFilters(request.filter));
  return run(dialog, DialogKind::OpenFile, request);
}

std::optional<FileItem> QtDialogs::saveFile(const FileRequest& request) {
  settleInputBeforeDialog();
  SaveDialog dialog(askingWindow(), request.offersReplacing);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(nameFilters(request.filter));
  return run(dialog, DialogKind::SaveFile, request);
}

std::optional<FileItem> QtDialogs::selectFolder(const FileRequest& request) {
  settleInputBeforeDialog();
  QFileDialog dialog(askingWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return run(dialog, DialogKind::Folder, request);
}

void QtDialogs::message(const std::string& text) {
  settleInputBeforeDialog();
  MessageBox box(askingWindow(), toQt(text));
  box.setWindowTitle(QApplication::applicationName());
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  // The words were shown: memory refused for the repaint of what the box covered must not make them
  // count as unsaid, to be said again by the next message.
  try {
    repaintUnder(box);
  } catch (...) {
  }
}

}  // namespace wendrake::ui
