#include "platform/ui/application.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <exception>
#include <new>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/io/dialogs.h"
#include "platform/io/filewords.h"
#include "platform/io/runaccount.h"
#include "platform/ui/controls.h"
#include "platform/ui/runinput.h"

namespace wendrake::ui {

namespace {
Application* current = nullptr;

QString menuCaption(const std::string& caption) {
  QString text = toQt(caption);
  while (text.endsWith('\r') || text.endsWith('\n')) text.chop(1);
  return text.replace('&', "&&");
}
}  // namespace

std::string unhandledErrorMessage(const std::string& what) { return stoppedByErrorMessage(what); }

std::string unhandledErrorMessage(const std::string& what, const std::string& left) {
  return stoppedByErrorMessage(what, left);
}

void runHandler(const std::function<void()>& handler, DialogOwner* asking) {
  if (!handler) return;
  // Input made while this run works starts nothing once it ends; a close asked for then waits for it.
  const RunInput input;
  // (Taken inside the try: memory refused for it must not escape to Qt either.)
  std::optional<AskingWindow> window;
  // Every run ends here: what the run's account holds that no message said (the temporary files of
  // outputs an exception gave up, say) is said now, with the exception's words where one ended it, and
  // then the results that took their names in this run too: a run that wrote a file silently and then
  // stopped must not leave the user to think it unwritten.
  RunAccount::Run run;
  std::string what;
  bool failed = false;
  // (Said in plain words, made only with the message: a catch must take no memory.)
  bool noMemory = false;
  try {
    window.emplace(asking);
    handler();
  } catch (const std::bad_alloc&) {
    failed = noMemory = true;
  } catch (const std::exception& e) {
    failed = true;
    try {
      what = e.what();
    } catch (...) {
    }
  } catch (...) {
    failed = true;
  }
  if (failed) run.failed();
  // Nothing may escape to Qt from here: where memory is refused even for these words, all the account
  // held stays in it, with this run's results, for the next message to say.
  try {
    RunAccount::Reading due(failed ? run.id() : 0);
    const std::string words = due.words();
    if (failed)
      dialogs().message(stoppedByErrorMessage(noMemory ? kNotEnoughMemory : what, words));
    else if (!words.empty())
      dialogs().message(words);
    due.said();
    run.said();
  } catch (...) {
  }
}

std::string nativeShortcut(const std::string& shortcut) {
  if (shortcut.rfind("Cmd+", 0) == 0) return "Ctrl+" + shortcut.substr(4);
  return shortcut;
}

Application::Application() { current = this; }

Application::~Application() {
  if (current == this) current = nullptr;
}

Application* Application::instance() { return current; }

void Application::setMenuBar(MenuBar* bar) {
  menuBar_ = bar;
  if (bar) buildActions(bar->root());
}

void Application::buildActions(MenuItem& item) {
  for (auto& child : item.children()) {
    if (child->children().empty() && !child->isSeparator() && item.parent()) {
      auto* action = new QAction(menuCaption(child->caption()), &actionOwner_);
      action->setObjectName(QString::fromStdString(child->name()));
      if (!child->shortcut().empty())
        action->setShortcut(QKeySequence(QString::fromStdString(nativeShortcut(child->shortcut()))));
      // Items built without auto-enable stay disabled: no code of the program enables them.
      action->setEnabled(child->autoEnable());
      if (child->kind() == MenuItemKind::Quit) action->setMenuRole(QAction::QuitRole);
      if (child->kind() == MenuItemKind::ApplicationMenu) action->setMenuRole(QAction::AboutRole);
      const MenuItem* target = child.get();
      // A menu is chosen in the window whose menu bar it is, which is active at that moment: the
      // dialogs and boxes of its handler open over that window, whatever is active after them.
      QObject::connect(action, &QAction::triggered, [this, target] {
        runHandler([&] { triggered(*target); }, dynamic_cast<DialogOwner*>(QApplication::activeWindow()));
      });
      actions_[child.get()] = action;
    }
    buildActions(*child);
  }
}

void Application::triggered(const MenuItem& item) {
  if (item.kind() == MenuItemKind::Quit) {
    quit();
    return;
  }
  auto it = handlers_.find(item.name());
  if (it != handlers_.end() && it->second) it->second();
}

void Application::addMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  handlers_[itemName] = std::move(handler);
}

QAction* Application::action(const std::string& itemName) const {
  for (auto& [item, action] : actions_)
    if (item->name() == itemName) return action;
  return nullptr;
}

void Application::fillMenu(QMenu* menu, MenuItem& item) {
  for (auto& child : item.children()) {
    if (child->isSeparator()) {
      menu->addSeparator();
    } else if (!child->children().empty()) {
      QMenu* sub = menu->addMenu(menuCaption(child->caption()));
      sub->setObjectName(QString::fromStdString(child->name()));
      fillMenu(sub, *child);
    } else if (auto it = actions_.find(child.get()); it != actions_.end()) {
      menu->addAction(it->second);
    }
  }
}

QMenuBar* Application::buildMenuBar(QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  if (!menuBar_) return bar;
  for (auto& top : menuBar_->root().children()) {
    // The menus themselves always open, whatever their auto-enable flag says.
    QMenu* menu = bar->addMenu(menuCaption(top->caption()));
    menu->setObjectName(QString::fromStdString(top->name()));
    fillMenu(menu, *top);
  }
  return bar;
}

bool Application::choose(const std::string& itemName) {
  QAction* a = action(itemName);
  if (!a || !a->isEnabled()) return false;
  a->trigger();
  return true;
}

void Application::quit() { QApplication::quit(); }

}  // namespace wendrake::ui
