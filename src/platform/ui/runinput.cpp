#include "platform/ui/runinput.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <vector>

namespace wendrake::ui {

namespace {
// What a user does to ask something of a window. Moves, hovers and focus changes start nothing and
// keep Qt's idea of the pointer and the focus true, so they pass.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct State {
  int depth = 0;
  bool settling = false;
  int64_t startedMs = 0;
  std::vector<QPointer<QWidget>> closes;
  QPointer<QObject> filter;
};

State& state() {
  static State s;
  return s;
}

// The window a close goes to: Qt sends the window system's close to the QWindow first, then to its
// widget.
QWidget* topLevelOf(QObject* receiver) {
  if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->isWindow() ? widget : nullptr;
  if (auto* window = qobject_cast<QWindow*>(receiver))
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->windowHandle() == window) return widget;
  return nullptr;
}

class InputFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    State& s = state();
    if (s.depth == 0) return false;
    if (event->type() == QEvent::Close) return s.settling && hold(receiver, event);
    if (!isUserInput(event->type())) return false;
    if (s.settling) return true;
    // Between a run's dialogs no events are handed out; where a platform delivers input at once all
    // the same, it does not reach the windows in the middle of a run either. A run's own dialogs and
    // boxes (and their pop-ups) take theirs: Qt keeps it from the windows they block.
    return event->spontaneous() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
  }

 private:
  // A close the window system asked for is held; the code's own (a handler closing its window) is
  // done at once, and so is a close of a dialog or box of the run, which ends it.
  static bool hold(QObject* receiver, QEvent* event) {
    QWidget* window = topLevelOf(receiver);
    if (!event->spontaneous() || !window || window->isModal() || window->windowType() == Qt::Popup) return false;
    auto& closes = state().closes;
    try {
      if (std::find(closes.begin(), closes.end(), window) == closes.end()) closes.emplace_back(window);
    } catch (...) {
      return false;  // memory refused: the close is done now rather than lost
    }
    event->ignore();
    return true;
  }
};

// The most a settling hands out for, where the events do not stop coming (a flood of them).
constexpr int kSettlingMs = 250;

// Hands out what the window system has for the application, with the filter dropping input and
// holding closes. QGuiApplication::sync makes a round trip to the display where the platform can
// (X11), so what the user did before it is in the queue, not still on its way. Then events are handed
// out until none is left: one pass may leave the window system's queue for the next (under Qt's GLib
// dispatcher it waits while anything of a higher priority is ready, a posted event, a timer).
void settle(State& s) {
  if (s.settling || !s.filter || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  s.settling = true;
  QGuiApplication::sync();
  QCoreApplication::processEvents(QEventLoop::AllEvents, kSettlingMs);
  s.settling = false;
}
}  // namespace

RunInput::RunInput() noexcept {
  State& s = state();
  if (s.depth++ > 0) return;
  s.startedMs = nowMs();
  QCoreApplication* app = QCoreApplication::instance();
  if (s.filter || !app) return;
  try {
    // It lives with the application, and one made after it gets its own.
    auto* filter = new InputFilter(app);
    app->installEventFilter(filter);
    s.filter = filter;
  } catch (...) {
    // Memory refused: this run drops nothing, as before.
  }
}

RunInput::~RunInput() {
  State& s = state();
  if (s.depth > 1) {
    --s.depth;
    return;
  }
  // Still inside the run while what waited is handed out: a handler it starts (a window resized
  // meanwhile) is a nested run, and ends nothing.
  if (nowMs() - s.startedMs >= kRunSeenWorkingMs) settle(s);
  s.depth = 0;
  std::vector<QPointer<QWidget>> closes;
  closes.swap(s.closes);
  for (const QPointer<QWidget>& window : closes)
    if (window) window->close();
}

void settleInputBeforeDialog() noexcept {
  State& s = state();
  if (s.depth > 0) settle(s);
}

}  // namespace wendrake::ui
