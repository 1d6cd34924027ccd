// The base of every window: one shared instance per class, attributes set once when built, content
// laid out in absolute content coordinates (a menu bar above the content shifts nothing), a backdrop
// picture painted at the top left, the one menu bar of the application, and named controls.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QPixmap>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/dialogs.h"
#include "platform/ui/controls.h"

namespace wendrake::ui {

struct WindowAttributes {
  std::string title;
  int width = 300;  // content size
  int height = 200;
  int minWidth = 64;
  int minHeight = 64;
  int maxWidth = 32000;
  int maxHeight = 32000;
  bool resizable = false;
  bool closeButton = true;
  bool minimizeButton = false;
  bool maximizeButton = false;
  bool menuBar = false;             // shows the application's one menu bar
  const QPixmap* backdrop = nullptr;  // painted at the top left of the content
  QColor background;                 // the content's own colour; invalid: the style's

  // A tool window of fixed size with a close button, showing the application's menu bar.
  static WindowAttributes fixedTool(std::string title, int width, int height, const QPixmap* backdrop,
                                    bool menuBar = true) {
    WindowAttributes a;
    a.title = std::move(title);
    a.width = width;
    a.height = height;
    a.backdrop = backdrop;
    a.menuBar = menuBar;
    return a;
  }

  // A document window the user may resize from 64 x 64 up to 32000 x 32000, with close, minimise
  // and maximise buttons.
  static WindowAttributes resizableDocument(std::string title, int width, int height) {
    WindowAttributes a;
    a.title = std::move(title);
    a.width = width;
    a.height = height;
    a.resizable = true;
    a.minimizeButton = true;
    a.maximizeButton = true;
    return a;
  }
};

// The dialogs and boxes of a window's handlers and engines open over it (DialogOwner).
class Window : public QMainWindow, public DialogOwner {
  Q_OBJECT

 public:
  explicit Window(std::string className);
  ~Window() override;

  const std::string& className() const { return className_; }

  // The open window of a class, or nullptr.
  static Window* findOpen(const std::string& className);
  static std::vector<Window*> openWindows();

  // The shared instance: the open window of class W, or a new one, built and on screen.
  template <class W>
  static W* shared() {
    if (Window* open = findOpen(W::kClassName)) return static_cast<W*>(open);
    auto* w = new W();
    w->construct();
    return w;
  }

  // The dialogs as this window asks for them: they open over it, whatever window is active. In a
  // window's own code, dialogs() is this one.
  OwnedDialogs dialogs() { return OwnedDialogs(this); }

  // Makes the window visible (without bringing it to the front).
  void makeVisible();
  // Brings the window to the front.
  void showInFront();

  std::string title() const;
  void setTitle(const std::string& title);
  int contentWidth() const;
  int contentHeight() const;
  const WindowAttributes& attributes() const { return attributes_; }
  const QPixmap* backdrop() const { return attributes_.backdrop; }
  QWidget* content() const { return content_; }

  // Controls, found by name.
  Control* find(const std::string& name) const;
  template <class T>
  T* control(const std::string& name) const {
    return dynamic_cast<T*>(find(name));
  }
  const std::vector<Control*>& controls() const { return order_; }
  // Creates a control once; the window owns it.
  template <class T, class... Args>
  T* add(Args&&... args) {
    auto c = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* raw = c.get();
    adopt(std::move(c));
    return raw;
  }
  // A static text with its text size and colour.
  StaticText* addLabel(const std::string& name, int page, const Rect& r, const std::string& text, bool multiline,
                       int size, const QColor& color);
  // The widget a control of `page` lies in, and that widget's origin in content coordinates.
  QWidget* pageParent(int page) const;
  QPoint pageOrigin(int page) const;
  void setTabPanel(TabPanel* panel) { tabPanel_ = panel; }

  // Resizes the content as a user would, running Event_Resized.
  void userResize(int width, int height);
  // Sets the content height from code, within the window's height limits (a disclosure triangle
  // folding options away). A window of fixed size stays fixed at the new height; no Event_Resized.
  void setContentHeight(int height);

  // A control came, went or moved: the status texts it may lie over fit themselves again.
  void controlChanged();

  // The button that Return and Enter press (PushButton::setDefault), or nullptr.
  PushButton* defaultButton() const { return defaultButton_; }
  void setDefaultButton(PushButton* button) { defaultButton_ = button; }

 protected:
  // Building, in this order, by construct(): Layout, CreateControls, Event_Open, then on screen.
  virtual void Layout() = 0;
  virtual void CreateControls() {}
  virtual void Event_Open() {}
  // Runs after the user changed the window's size (never for the size it was built with).
  virtual void Event_Resized() {}

  void applyAttributes(const WindowAttributes& a);

  void resizeEvent(QResizeEvent* event) override;
  // Return and Enter that no control took press the default button.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void construct();
  void adopt(std::unique_ptr<Control> control);
  void unregister();

  std::string className_;
  WindowAttributes attributes_;
  QWidget* content_;
  TabPanel* tabPanel_ = nullptr;
  PushButton* defaultButton_ = nullptr;
  std::map<std::string, std::unique_ptr<Control>> controls_;
  std::vector<Control*> order_;
  bool built_ = false;
  bool programmaticResize_ = false;
};

// Repaints a window whole, now: what its lists and other scroll areas show too, which a repaint of
// the window leaves as it stands where it did not change. An engine runs with no event processing,
// so only such a repaint takes the pixels of a dialog that closed a moment ago off a list.
void repaintWhole(QWidget& window);

}  // namespace wendrake::ui
