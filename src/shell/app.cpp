/*
 * Starts the program and links the menu to the tool windows. _Main builds the Qt application and
 * its dialogs, then inside ui::runHandler registers the file types, creates the App with the
 * shared menu bar, binds each menu item name to an action and opens the launcher window. Each
 * action opens one tool window through openToolWindow; the two single-file end-of-line items
 * instead ask the end-of-line window to convert one file. The two backdrop pictures are cached in
 * file-level pointers. They are read on first use and freed by _Shutdown, along with every open
 * window, the file types and the menu bar.
 */
#include "shell/app.h"

#include <QApplication>
#include <QPixmap>
#include <memory>

#include "archives/windowgadget.h"
#include "archives/windowintrface.h"
#include "cc2graphics/windowtexture.h"
#include "latergraphics/windowcc3.h"
#include "mapwindow/windowmapdata.h"
#include "platform/ui/fonts.h"
#include "platform/ui/pictures.h"
#include "platform/ui/qtdialogs.h"
#include "common/filetypes.h"
#include "shell/menu1.h"
#include "shell/windowabout.h"
#include "shell/windowmain.h"
#include "utilities/windoweolstripper.h"
#include "utilities/windowexepatch.h"
#include "utilities/windowpcpatch.h"
#include "utilities/windowstriresedit.h"

namespace wendrake {

namespace {
std::unique_ptr<QPixmap> cc2Backdrop;
std::unique_ptr<QPixmap> cc4Backdrop;

// Reads the picture only while the cache is empty, so a read that gave nullptr is tried again on
// the next call; the cache keeps ownership of the picture.
const QPixmap* cachedPicture(std::unique_ptr<QPixmap>& cache, int id) {
  if (!cache) cache.reset(ui::readApplicationPicture(id));
  return cache.get();
}
}  // namespace

const QPixmap* CC2upperleftbackground() { return cachedPicture(cc2Backdrop, 168); }
const QPixmap* CC4upperleftbackground() { return cachedPicture(cc4Backdrop, 169); }

void releaseBackdrops() {
  cc2Backdrop.reset();
  cc4Backdrop.reset();
}

// The cast takes the registered application object to be an App, which holds once _NewAppInstance
// has run.
App* App::instance() { return static_cast<App*>(ui::Application::instance()); }

void App::_InitFileTypes() { FileTypes::_Initialize(); }

App* App::_NewAppInstance() {
  auto* app = new App();
  app->setMenuBar(Menu1::instance());
  return app;
}

// The names are the ones Menu1 gives its items; MenuItemLF gets no handler because it only holds
// the submenu.
void App::_ApplicationAddMenuHandlers() {
  addMenuHandler("MenuItemGadget", [this] { return _MenuItemGadget_Action(); });
  addMenuHandler("MenuItemAbout", [this] { return _MenuItemAbout_Action(); });
  addMenuHandler("MenuItemPatch", [this] { return _MenuItemPatch_Action(); });
  addMenuHandler("MenuItemTxtr", [this] { return _MenuItemTxtr_Action(); });
  addMenuHandler("MenuItemCC3", [this] { return _MenuItemCC3_Action(); });
  addMenuHandler("MenuItemCC2exe", [this] { return _MenuItemCC2exe_Action(); });
  addMenuHandler("MenuItemMapData", [this] { return _MenuItemMapData_Action(); });
  addMenuHandler("MenuItemIntrface", [this] { return _MenuItemIntrface_Action(); });
  addMenuHandler("MenuItemStriPatch", [this] { return _MenuItemStriPatch_Action(); });
  addMenuHandler("MenuItemLFentire", [this] { return _MenuItemLFentire_Action(); });
  addMenuHandler("MenuItemLFcc2", [this] { return _MenuItemLFcc2_Action(); });
  addMenuHandler("MenuItemLFcc3", [this] { return _MenuItemLFcc3_Action(); });
}

void App::_MakeDefaultView() { WindowMain::instance(); }

int App::_Main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setApplicationName("Wendrake");
  QApplication::setStyle("Fusion");
  ui::useBuiltInFonts();
  ui::QtDialogs desktopDialogs;
  setDialogs(&desktopDialogs);
  // An error escaping a start-up step or a handler inside the event loop goes to the handler for
  // unhandled errors (a message box); the program goes on as long as it has a window to go on with.
  App* app = nullptr;
  // File types are registered first, and the menu handlers only after the App exists, since each
  // handler captures it.
  ui::runHandler([&] {
    _InitFileTypes();
    app = _NewAppInstance();
    app->_ApplicationAddMenuHandlers();
    app->_MakeDefaultView();
  });
  // If start-up left no window open, for example after an error before the launcher appeared, the
  // event loop is skipped and the program returns 1.
  int result = ui::Window::openWindows().empty() ? 1 : qt.exec();
  // Windows are deleted while the App and the desktop dialogs still exist; desktopDialogs lives on
  // this stack frame, so its pointer is cleared before the frame ends.
  _Shutdown();
  delete app;
  setDialogs(nullptr);
  return result;
}

void App::_Shutdown() {
  releaseBackdrops();
  for (ui::Window* w : ui::Window::openWindows()) delete w;
  FileTypes::release();
  Menu1::release();
}

bool App::_MenuItemGadget_Action() {
  openToolWindow<WindowGadget>();
  return false;
}
bool App::_MenuItemAbout_Action() {
  openToolWindow<WindowAbout>();
  return false;
}
bool App::_MenuItemPatch_Action() {
  openToolWindow<WindowExePatch>();
  return false;
}
bool App::_MenuItemTxtr_Action() {
  openToolWindow<WindowTexture>();
  return false;
}
bool App::_MenuItemCC3_Action() {
  openToolWindow<WindowCC3>();
  return false;
}
bool App::_MenuItemCC2exe_Action() {
  openToolWindow<WindowPCpatch>();
  return false;
}
bool App::_MenuItemMapData_Action() {
  openToolWindow<WindowMapData>();
  return false;
}
bool App::_MenuItemIntrface_Action() {
  openToolWindow<WindowIntrface>();
  return false;
}
bool App::_MenuItemStriPatch_Action() {
  openToolWindow<WindowStriResEdit>();
  return false;
}
bool App::_MenuItemLFentire_Action() {
  openToolWindow<WindowEOLstripper>();
  return false;
}

bool App::_MenuItemLFcc2_Action() {
  // Converts one file through the end-of-line window without bringing it to the front.
  WindowEOLstripper::instance()->AskForThisFile(2);
  return false;
}

bool App::_MenuItemLFcc3_Action() {
  WindowEOLstripper::instance()->AskForThisFile(3);
  return false;
}

}  // namespace wendrake
