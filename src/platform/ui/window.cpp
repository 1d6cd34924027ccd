/*
 * Keeps one open window per class name in a process-wide registry: construct() registers the
 * window before building it, and closeEvent and the destructor remove it, so Window::shared()
 * finds it until closed and then builds a fresh one. A closed window deletes itself through
 * WA_DeleteOnClose. The window's outer size is the content size plus the menu bar's height, and
 * programmaticResize_ keeps the code's own resizes from counting as the user's. Controls are owned
 * in a map by name, and order_ keeps the order they were added in.
 */
#include "platform/ui/window.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "platform/ui/application.h"

namespace wendrake::ui {

namespace {
// Holds raw pointers, at most one per class name; an entry lives from construct() until the window
// closes or is destroyed.
std::map<std::string, Window*>& registry() {
  static std::map<std::string, Window*> windows;
  return windows;
}

// The content area: paints the backdrop picture at its top left.
class Content : public QWidget {
 public:
  explicit Content(Window* owner) : QWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The colour is filled first and the picture drawn over it; an invalid colour leaves the
    // style's own background.
    if (owner_->attributes().background.isValid()) painter.fillRect(rect(), owner_->attributes().background);
    if (const QPixmap* picture = owner_->backdrop()) painter.drawPixmap(0, 0, *picture);
  }

 private:
  Window* owner_;
};
}  // namespace

Window::Window(std::string className) : className_(std::move(className)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Owned through Qt's parent chain, so it is deleted with the window.
  content_ = new Content(this);
  setCentralWidget(content_);
}

Window::~Window() {
  // Erases the entry only if it still points here: a window closed and then replaced by a new one
  // of its class must not take the newer window out when it is deleted later.
  unregister();
  AskingWindow::gone(this);
  // Controls go before the widgets they wrap.
  order_.clear();
  // order_ holds raw pointers into controls_, so it is emptied first.
  controls_.clear();
}

Window* Window::findOpen(const std::string& className) {
  auto it = registry().find(className);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<Window*> Window::openWindows() {
  std::vector<Window*> all;
  // In the map's order, that is sorted by class name, not by opening.
  for (auto& [name, w] : registry()) all.push_back(w);
  return all;
}

void Window::unregister() {
  auto it = registry().find(className_);
  if (it != registry().end() && it->second == this) registry().erase(it);
}

void Window::construct() {
  // Registered before Layout, so a findOpen or shared() for this class during building returns
  // this window rather than making a second one.
  registry()[className_] = this;
  Layout();
  CreateControls();
  Event_Open();
  // Set only after Event_Open, so resizes made while building never run Event_Resized.
  built_ = true;
  show();
}

void Window::makeVisible() { show(); }

void Window::showInFront() {
  show();
  raise();
  activateWindow();
}

std::string Window::title() const { return fromQt(windowTitle()); }
void Window::setTitle(const std::string& title) { setWindowTitle(toQt(title)); }
int Window::contentWidth() const { return content_->width(); }
int Window::contentHeight() const { return content_->height(); }

void Window::applyAttributes(const WindowAttributes& a) {
  attributes_ = a;
  if (a.menuBar && Application::instance()) setMenuBar(Application::instance()->buildMenuBar(this));
  // With CustomizeWindowHint, only the hints added below get buttons; maximise also needs the
  // window to be resizable.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (a.closeButton) flags |= Qt::WindowCloseButtonHint;
  if (a.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  if (a.maximizeButton && a.resizable) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  setWindowTitle(toQt(a.title));
  // Added to the window's height so the content keeps its full height: content 200 high with a
  // 24-pixel bar gives a window 224 high.
  const int bar = a.menuBar && menuBar() ? menuBar()->sizeHint().height() : 0;
  programmaticResize_ = true;
  if (a.resizable) {
    setMinimumSize(a.minWidth, a.minHeight + bar);
    setMaximumSize(a.maxWidth, a.maxHeight + bar);
    resize(a.width, a.height + bar);
  } else {
    setFixedSize(a.width, a.height + bar);
  }
  content_->resize(a.width, a.height);
  programmaticResize_ = false;
  content_->update();
}

Control* Window::find(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second.get();
}

void Window::adopt(std::unique_ptr<Control> control) {
  order_.push_back(control.get());
  // Adding the control refits the status texts, which a new control may now cover.
  controls_[control->name()] = std::move(control);
  controlChanged();
}

void Window::controlChanged() {
  for (Control* c : order_)
    if (auto* text = dynamic_cast<StaticText*>(c); text && text->isStatusText()) text->refit();
}

StaticText* Window::addLabel(const std::string& name, int page, const Rect& r, const std::string& text,
                            bool multiline, int size, const QColor& color) {
  auto* label = add<StaticText>(name, page, r, text, multiline);
  label->setFont({size});
  label->setTextColor(color);
  return label;
}

QWidget* Window::pageParent(int page) const {
  // Page 0, or a window with no tab panel, puts the control in the content area itself.
  if (page > 0 && tabPanel_) return tabPanel_->pageWidget(page);
  return content_;
}

QPoint Window::pageOrigin(int page) const {
  if (page > 0 && tabPanel_) return tabPanel_->pageOrigin();
  return {0, 0};
}

void Window::userResize(int width, int height) {
  const int bar = menuBar() && attributes_.menuBar ? menuBar()->sizeHint().height() : 0;
  programmaticResize_ = true;
  resize(width, height + bar);
  content_->resize(width, height);
  programmaticResize_ = false;
  Event_Resized();
}

void Window::setContentHeight(int height) {
  // A request of 10 with minHeight 64 becomes 64.
  height = std::clamp(height, attributes_.minHeight, attributes_.maxHeight);
  const int bar = menuBar() && attributes_.menuBar ? menuBar()->sizeHint().height() : 0;
  const int width = content_->width();
  programmaticResize_ = true;
  if (attributes_.resizable) resize(width, height + bar);
  else setFixedSize(width, height + bar);
  content_->resize(width, height);
  programmaticResize_ = false;
}

void Window::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // An invalid old size marks the first show, which is not a user's resize; programmaticResize_
  // filters out the code's own resizes.
  if (built_ && !programmaticResize_ && isVisible() && event->oldSize().isValid() && event->oldSize() != event->size())
    runHandler([this] { Event_Resized(); }, this);
}

void Window::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Only a push that reports true takes the key; otherwise the base class handles it as usual.
  if (enter && defaultButton_ && defaultButton_->push()) return;
  QMainWindow::keyPressEvent(event);
}

void Window::closeEvent(QCloseEvent* event) {
  // Gone from the registry at once, so the next request builds a new window in its initial state.
  unregister();
  // The base class accepts the close, and WA_DeleteOnClose then deletes the window.
  QMainWindow::closeEvent(event);
}

void repaintWhole(QWidget& window) {
  for (QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>())
    if (area->isVisible()) area->viewport()->update();
  window.repaint();
}

}  // namespace wendrake::ui
