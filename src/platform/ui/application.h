// The platform's application object: it holds the one menu bar, binds handlers to menu items by
// item name, and builds the menu bar that windows show.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>

#include "platform/ui/menus.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace wendrake {
class DialogOwner;
}

namespace wendrake::ui {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The registered application object; nullptr before one exists.
  static Application* instance();

  void setMenuBar(MenuBar* bar);
  MenuBar* menuBar() const { return menuBar_; }

  // Binds a handler to every item of that name; a later binding for the same name replaces it.
  void addMenuHandler(const std::string& itemName, std::function<bool()> handler);
  bool hasMenuHandler(const std::string& itemName) const { return handlers_.count(itemName) > 0; }

  // A menu bar for one window, showing the shared actions of the model.
  QMenuBar* buildMenuBar(QWidget* parent);
  // The shared action of an item (nullptr for menus and separators).
  QAction* action(const std::string& itemName) const;

  // Chooses an item as the user would: nothing for a disabled item. Returns whether it was enabled.
  bool choose(const std::string& itemName);

  // Ends the event loop.
  virtual void quit();

 private:
  void buildActions(MenuItem& item);
  void fillMenu(QMenu* menu, MenuItem& item);
  void triggered(const MenuItem& item);

  MenuBar* menuBar_ = nullptr;
  std::map<std::string, std::function<bool()>> handlers_;
  std::map<const MenuItem*, QAction*> actions_;
  QObject actionOwner_;
};

// Runs a handler called by Qt (a control's event, a menu item, a start-up step). An error that
// escapes it must not unwind through Qt, which would end the program: it goes to the handler for
// unhandled errors, which shows its text in a message box, and the application keeps running.
// `asking` is the window the handler runs for: its dialogs and boxes open over it.
void runHandler(const std::function<void()>& handler, DialogOwner* asking = nullptr);
// The text the message box shows for an error that escaped a handler.
std::string unhandledErrorMessage(const std::string& what);
// The same, followed by what the run left that no message said yet (`left`, in words).
std::string unhandledErrorMessage(const std::string& what, const std::string& left);

// "Cmd+Q" in the menu table becomes Ctrl+Q here.
std::string nativeShortcut(const std::string& shortcut);

}  // namespace wendrake::ui
