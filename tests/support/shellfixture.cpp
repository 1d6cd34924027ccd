/*
 * A fixture that builds the application and its menu handlers before each test. After the test it
 * closes every window and runs the deferred deletes, so the windows are gone before the
 * application is deleted. `captionOf` reads the caption a control shows and returns an empty
 * string for any other kind of control.
 */
#include "support/shellfixture.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/ui/window.h"
#include "shell/menu1.h"

namespace wendrake::test {

std::string captionOf(const ui::Control& control) {
  if (auto* b = dynamic_cast<const ui::PushButton*>(&control)) return b->caption();
  if (auto* t = dynamic_cast<const ui::StaticText*>(&control)) return t->text();
  if (auto* t = dynamic_cast<const ui::ToggleButton*>(&control))
    return t->widget()->property("text").toString().toStdString();
  return {};
}

void ShellTest::SetUp() {
  App::_InitFileTypes();
  app = App::_NewAppInstance();
  app->_ApplicationAddMenuHandlers();
}

void ShellTest::TearDown() {
  closeAllWindows();
  delete app;
  Menu1::release();
}

// Windows closed with `close()` are deleted later through `DeferredDelete` events; this runs those
// now.
void ShellTest::flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void ShellTest::closeAllWindows() {
  for (ui::Window* w : ui::Window::openWindows()) w->close();
  flushDeletes();
}

}  // namespace wendrake::test
