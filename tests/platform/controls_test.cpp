// The control semantics the windows rely on, on a window made for the test.
#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/io/dialogs.h"
#include "platform/ui/application.h"
#include "platform/ui/qtdialogs.h"
#include "platform/ui/runinput.h"
#include "platform/ui/window.h"
#include "platform/ui/windowcontext.h"

namespace wendrake::ui {
namespace {

class TestWindow : public Window {
 public:
  static constexpr const char* kClassName = "TestWindow";
  TestWindow() : Window(kClassName) {}
  std::function<void()> resized;

 protected:
  void Event_Resized() override {
    if (resized) resized();
  }
  void Layout() override { applyAttributes(WindowAttributes::resizableDocument("Test", 400, 300)); }
  void CreateControls() override {
    add<TabPanel>("Tabs", Rect{4, 5, 390, 290}, std::vector<std::string>{"One", "Two"});
    add<PopupMenu>("List", 1, Rect{10, 40, 100, 22});
    add<ComboBox>("Combo", 2, Rect{10, 40, 100, 22});
    add<StaticText>("Text", 2, Rect{10, 80, 200, 40}, "a\rb", true);
    add<ProgressBar>("Bar", 1, Rect{10, 120, 200, 12});
    add<ListBox>("Table", 1, Rect{10, 140, 300, 100}, 2);
    add<CheckBox>("Check", 1, Rect{10, 250, 100, 20}, "Check");
    add<PushButton>("Button", 1, Rect{120, 40, 100, 22}, "Go");
  }
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override { w = Window::shared<TestWindow>(); }
  void TearDown() override { delete w; }
  TestWindow* w = nullptr;
};

// An error escaping a handler called by Qt must not end the program: its text goes to a message box.
TEST_F(Controls, ErrorEscapingAHandlerIsShownAndTheWindowGoesOn) {
  ScopedScriptedDialogs dialogs;
  auto* button = w->control<PushButton>("Button");
  int runs = 0;
  button->onAction = [&] {
    ++runs;
    throw std::runtime_error("index out of range");
  };
  QTest::mouseClick(static_cast<QPushButton*>(button->widget()), Qt::LeftButton);
  EXPECT_TRUE(button->push());
  EXPECT_EQ(runs, 2);
  const std::string shown = unhandledErrorMessage("index out of range");
  EXPECT_NE(shown.find("index out of range"), std::string::npos);
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{shown, shown}));
  auto* list = w->control<PopupMenu>("List");
  list->addRow("x");
  list->onChange = [] { throw 42; };
  EXPECT_TRUE(list->choose(0));
  EXPECT_EQ(dialogs.messages.back(), unhandledErrorMessage(""));

  // Handlers Qt calls from its own events, outside any control's signal.
  w->resized = [] { throw std::runtime_error("resized"); };
  w->resize(w->width() + 20, w->height() + 10);
  EXPECT_EQ(dialogs.messages.back(), unhandledErrorMessage("resized"));
  auto* table = w->control<ListBox>("Table");
  table->setCharset(ListBox::Charset::MacRoman);
  table->onEditRefused = [](int, int) { throw std::runtime_error("refused"); };
  const int row = table->addRow("a");
  table->setCellEditable(row, 0, true);
  EXPECT_FALSE(table->editCell(row, 0, "\xE6\x97\xA5"));
  EXPECT_EQ(dialogs.messages.back(), unhandledErrorMessage("refused"));
  EXPECT_EQ(dialogs.messages.size(), 5u);
}

TEST_F(Controls, DropDownListOpensAsWideAsItsWidestRow) {
  auto* list = w->control<PopupMenu>("List");
  const std::string longRow = "NEW - <text instead of number> and then some more";
  list->addRow("0");
  list->addRow(longRow);
  auto* combo = static_cast<QComboBox*>(list->widget());
  combo->showPopup();
  EXPECT_GT(combo->view()->width(), QFontMetrics(combo->font()).horizontalAdvance(QString::fromStdString(longRow)));
  combo->hidePopup();
}

TEST_F(Controls, DropDownListRunsItsHandlerOnlyForAUsersChoice) {
  auto* list = w->control<PopupMenu>("List");
  int changes = 0;
  list->onChange = [&] { ++changes; };
  list->addRow("x");
  list->addRow("y");
  EXPECT_EQ(list->selectedRow(), -1);  // adding rows selects nothing
  list->setSelectedRow(1);
  list->setSelectedRow(7);
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(list->choose(0));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(list->choose(5));
  list->setEnabled(false);
  EXPECT_FALSE(list->choose(1));
  EXPECT_EQ(changes, 1);
}

TEST_F(Controls, ComboBoxRunsItsHandlerAtOnceAlsoForCode) {
  auto* combo = w->control<ComboBox>("Combo");
  std::vector<std::string> seen;
  combo->onTextChanged = [&] { seen.push_back(combo->text()); };
  combo->addRow("0");
  combo->addRow("1");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(combo->text(), "");
  combo->setSelectedRow(1);
  combo->setText("12 tiles");
  combo->setText("12 tiles");  // the same text again still reaches the handler
  combo->type("3");
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "12 tiles", "12 tiles", "3"}));
  combo->deleteAllRows();
  EXPECT_EQ(combo->text(), "3");
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Controls, VisibleIsTheControlsOwnFlagAndGeometryIsInContentCoordinates) {
  auto* text = w->control<StaticText>("Text");  // on the page not shown
  EXPECT_TRUE(text->visible());
  EXPECT_FALSE(text->widget()->isVisible());
  text->setVisible(false);
  EXPECT_FALSE(text->visible());
  EXPECT_EQ(text->bounds().left, 10);
  w->control<TabPanel>("Tabs")->setCurrentPage(2);
  QPoint atContent = text->widget()->mapTo(w->content(), QPoint(0, 0));
  EXPECT_EQ(atContent, QPoint(10, 80));
}

TEST_F(Controls, StaticTextKeepsCarriageReturnsAndShowsNewLines) {
  auto* text = w->control<StaticText>("Text");
  EXPECT_EQ(text->text(), "a\rb");
  EXPECT_EQ(static_cast<QLabel*>(text->widget())->text(), "a\nb");
}

TEST_F(Controls, ProgressBarStoresEveryValueAndRepaintsAtABoundedRate) {
  auto* bar = w->control<ProgressBar>("Bar");
  bar->setMaximum(100000);
  int before = bar->repaints();
  for (int v = 1; v <= 100000; ++v) bar->setValue(v);
  EXPECT_EQ(bar->value(), 100000);
  EXPECT_LT(bar->repaints() - before, 1000);  // the last value always paints
}

// An engine runs with no event processing, and its refreshes are all that repaint the window then:
// the whole window, a list's rows and headings too (a repaint of the window alone leaves those as they
// stand where they did not change: under a dialog that closed a moment ago, the dialog's pixels).
TEST_F(Controls, ARefreshRepaintsTheWholeWindowItsListToo) {
  auto* table = static_cast<QTableWidget*>(w->control<ListBox>("Table")->widget());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QApplication::processEvents();
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      return false;
    }
  } rows, headings;
  table->viewport()->installEventFilter(&rows);
  table->horizontalHeader()->viewport()->installEventFilter(&headings);
  WindowContext(w).refresh();
  EXPECT_GT(rows.count, 0);
  EXPECT_GT(headings.count, 0);
}

TEST_F(Controls, ListBoxCellsKeepTheirBytesUntilEdited) {
  auto* table = w->control<ListBox>("Table");
  WindowContext ctx(w);
  const std::string latin1 = "Gel\xE4nde";  // not UTF-8
  int row = ctx.addRow("Table", latin1);
  EXPECT_EQ(ctx.cell("Table", row, 0), latin1);
  EXPECT_TRUE(table->editCell(row, 1, "7"));
  EXPECT_EQ(ctx.cell("Table", row, 1), "7");
  ctx.setHeading("Table", 1, "New Value");
  EXPECT_EQ(ctx.heading("Table", 1), "New Value");
  EXPECT_EQ(ctx.rowCount("Table"), 1);
  ctx.removeAllRows("Table");
  EXPECT_EQ(ctx.rowCount("Table"), 0);
}

TEST_F(Controls, MacRomanCellsEncodeOnlyWhatTheUserEdits) {
  auto* table = w->control<ListBox>("Table");
  table->setCharset(ListBox::Charset::MacRoman);
  std::vector<int> refused;
  table->onEditRefused = [&](int row, int) { refused.push_back(row); };
  const std::string mac = "Gr\x9A\xA7" "e\t\x01";
  int row = table->addRow(mac);
  table->setCellEditable(row, 0, true);
  auto* item = static_cast<QTableWidget*>(table->widget())->item(row, 0);
  EXPECT_EQ(item->text().toStdString(), "Größe\t\x01");
  table->setCellEditable(row, 0, false);  // flag changes are no edits
  EXPECT_EQ(table->cell(row, 0), mac);
  table->setCellEditable(row, 0, true);
  EXPECT_TRUE(table->editCell(row, 0, "“Straße” 5 €"));
  EXPECT_EQ(table->cell(row, 0), "\xD2Stra\xA7" "e\xD3 5 \xDB");
  EXPECT_FALSE(table->editCell(row, 0, "Stra\xC3\x9F" "e \xE6\x97\xA5"));  // a CJK character
  EXPECT_EQ(table->cell(row, 0), "\xD2Stra\xA7" "e\xD3 5 \xDB");
  EXPECT_EQ(item->text().toStdString(), "“Straße” 5 €");
  EXPECT_EQ(refused, std::vector<int>{row});
}

TEST_F(Controls, ReturnPressesTheDefaultButtonUnlessDisabled) {
  auto* button = w->add<PushButton>("Go", 0, Rect{300, 5, 80, 20}, "Go");
  int pushes = 0;
  button->onAction = [&] { ++pushes; };
  QWidget* list = w->control<PopupMenu>("List")->widget();
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(pushes, 0);
  button->setDefault(true);
  EXPECT_TRUE(button->isDefault());
  QTest::keyClick(list, Qt::Key_Return);
  QTest::keyClick(w, Qt::Key_Enter);
  EXPECT_EQ(pushes, 2);
  button->setEnabled(false);
  QTest::keyClick(w, Qt::Key_Return);
  EXPECT_EQ(pushes, 2);
}

TEST_F(Controls, CheckBoxClickedByTheUser) {
  auto* check = w->control<CheckBox>("Check");
  int actions = 0;
  check->onAction = [&] { ++actions; };
  EXPECT_TRUE(check->click());
  EXPECT_TRUE(check->value());
  check->setValue(false);
  EXPECT_EQ(actions, 1);
}

TEST_F(Controls, EditFieldReportsLosingTheFocus) {
  auto* field = w->add<EditField>("Field", 0, Rect{300, 5, 80, 20}, "");
  auto* other = w->add<EditField>("Other", 0, Rect{300, 30, 80, 20}, "");
  int lost = 0;
  field->onLostFocus = [&] { ++lost; };
  w->showInFront();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  field->widget()->setFocus();
  QTest::keyClicks(field->widget(), "12");
  EXPECT_EQ(lost, 0);
  other->widget()->setFocus();
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(field->text(), "12");
}

// What the user does while a run works, queued as the window system queues it (through Qt's
// QWindowSystemInterface, which the platform plugins call): it waits there until events are handed
// out again, as a click behind a long copy does.
class InputWhileARunWorks : public ::testing::Test {
 protected:
  using Queued = QWindowSystemInterface::AsynchronousDelivery;

  void SetUp() override {
    w = Window::shared<TestWindow>();
    button = w->control<PushButton>("Button");
    button->onAction = [this] {
      if (++runs == 1 && whileRunning) whileRunning();
    };
    w->showInFront();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    button->widget()->setFocus();
  }
  void TearDown() override { delete w.data(); }

  QWindow* window() const { return w->windowHandle(); }
  void queueClickAt(QWidget* target) const {
    const QPointF at = target->mapTo(w.data(), target->rect().center());
    const QPointF global = window()->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<Queued>(window(), at, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window(), at, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
  }
  void queueKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) const {
    QWindowSystemInterface::handleKeyEvent<Queued>(window(), QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window(), QEvent::KeyRelease, key, modifiers, text);
  }
  void queueClose() const { QWindowSystemInterface::handleCloseEvent<Queued>(window()); }
  // Long enough to be seen as working.
  static void work() { std::this_thread::sleep_for(std::chrono::milliseconds(kRunSeenWorkingMs + 30)); }
  // Back in the event loop for a while.
  static void idle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  bool closed() const { return !w || (!w->isVisible() && !Window::findOpen(TestWindow::kClassName)); }

  QPointer<TestWindow> w;
  PushButton* button = nullptr;
  int runs = 0;
  std::function<void()> whileRunning;
};

// A second click on a button whose run takes a while (impatience, a double click) must not start the
// run again once the first is over: a second folder dialog right after a long copy. A menu shortcut
// pressed meanwhile must not start its item either. The same input after the run works as ever.
TEST_F(InputWhileARunWorks, ClicksKeysAndShortcutsMadeMeanwhileStartNothingAfterIt) {
  auto* shortcut = new QAction(w.data());
  shortcut->setShortcut(QKeySequence("Ctrl+G"));
  w->addAction(shortcut);
  QObject::connect(shortcut, &QAction::triggered, [this] { button->push(); });
  const struct {
    const char* input;
    std::function<void()> queue;
  } cases[] = {
      {"a click on the button", [&] { queueClickAt(button->widget()); }},
      {"Space on the focused button", [&] { queueKey(Qt::Key_Space, Qt::NoModifier, " "); }},
      {"the shortcut", [&] { queueKey(Qt::Key_G, Qt::ControlModifier, QString()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    runs = 0;
    whileRunning = [&] {
      c.queue();
      work();
    };
    ASSERT_TRUE(button->push());
    idle();
    EXPECT_EQ(runs, 1);
    whileRunning = nullptr;
    c.queue();
    idle();
    EXPECT_EQ(runs, 2) << "the input itself does not reach the button";
  }
}

// A press can start a quick run (a field that loses its focus to a click on a button); the click's
// release, already queued behind it (a tap on a touchpad), must still reach the button. The click is
// handed out straight from the queue, as on X11, where a handler's own event processing reaches the
// events behind the one it runs for.
TEST_F(InputWhileARunWorks, AQuickRunDropsNothing) {
  auto* field = w->add<EditField>("Field", 0, Rect{300, 5, 80, 20}, "");
  int lost = 0;
  field->onLostFocus = [&] { ++lost; };
  field->widget()->setFocus();
  queueClickAt(button->widget());
  QWindowSystemInterface::flushWindowSystemEvents();
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(runs, 1);
}

// A close the user asks for while a run works waits for the run, whose window and engine go on with
// their work, and is done once it is over: also where the run ends with a box, which blocks the window
// and would drop a close that reached it only then.
TEST_F(InputWhileARunWorks, ACloseAskedForMeanwhileIsDoneWhenTheRunEnds) {
  QtDialogs desktop;
  QTimer answer;
  answer.callOnTimeout([] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  answer.start(5);
  for (bool box : {false, true}) {
    SCOPED_TRACE(box ? "ends with a box" : "ends quietly");
    if (!w) SetUp();
    runs = 0;
    bool openToTheEnd = false;
    whileRunning = [&] {
      queueClose();
      work();
      if (box) {
        setDialogs(&desktop);
        w->dialogs().message("Done.");
        setDialogs(nullptr);
      }
      openToTheEnd = !closed();
    };
    ASSERT_TRUE(button->push());
    EXPECT_TRUE(openToTheEnd);
    EXPECT_TRUE(closed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
  }
}

// Runs nest (a handler that pushes another button); the inner one's end hands nothing out: the outer
// run is still working, and no event is handed out in the middle of it.
TEST_F(InputWhileARunWorks, OnlyTheOutermostRunHandsOutWhatWaited) {
  struct Probe : QObject {
    int events = 0;
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) ++events;
      return QObject::event(e);
    }
  } probe;
  auto* inner = w->add<PushButton>("Inner", 0, Rect{300, 5, 80, 20}, "Inner");
  inner->onAction = [&] {
    queueClose();
    work();
  };
  int handedOutWithin = -1;
  whileRunning = [&] {
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
    queueClickAt(button->widget());
    inner->push();
    handedOutWithin = probe.events;
    EXPECT_FALSE(closed());
    work();
  };
  ASSERT_TRUE(button->push());
  EXPECT_EQ(handedOutWithin, 0);
  EXPECT_EQ(probe.events, 1);
  EXPECT_TRUE(closed());
  idle();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace wendrake::ui
