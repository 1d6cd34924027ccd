/*
 * Builds the bridge builder window and wires its controls to the bridge builder functions, which
 * work on the window's BridgeState. The import buttons and Save As call the free functions
 * GetMyTARGAfile and SaveNewBridgeFile with a WindowContext on this window and with state_. The
 * four position fields write into state_.ImgX0 and state_.ImgY0 through AdjustMyEditFields when
 * one of them loses focus and when the window closes, and AdjustMyEditFields is also the callback
 * handed to SaveNewBridgeFile. Event_Open resets state_, so each opening starts from default
 * choices.
 */
#include "cc2graphics/windowbridge.h"

#include <QCloseEvent>

#include "platform/io/textnumber.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

namespace {
using ui::Rect;

const QColor kLabelColour(204, 204, 204);
const QColor kStatusColour(170, 170, 170);

// The two image groups are laid out alike, the second this far below the first.
constexpr int kGroupStep = 156;

// The position fields and the properties they fill, in the order they are taken.
struct PositionField {
  // The control name of the field; it must match the name that the group lambda builds.
  const char* name;
  // Which image the field belongs to: 0 or 1, the index into ImgX0 and ImgY0.
  size_t image;
  // True for the y position (ImgY0), false for x (ImgX0).
  bool y;
};
// Each image group contributes two entries, x before y, so AdjustMyEditFields handles image 1
// first.
constexpr PositionField kPositionFields[] = {
    {"EditFieldX1", 0, false}, {"EditFieldY1", 0, true}, {"EditFieldX2", 1, false}, {"EditFieldY2", 1, true}};
}  // namespace

void WindowBridge::Layout() {
  auto a = ui::WindowAttributes::resizableDocument("Bridg###-file making", 417, 429);
  a.backdrop = CC2upperleftbackground();
  a.menuBar = true;
  applyAttributes(a);
}

void WindowBridge::_CreateControls0() {
  auto label = [&](const char* name, Rect r, const char* text, const QColor& colour, bool multiline = false) {
    auto* t = add<ui::StaticText>(name, 0, r, text, multiline);
    t->setFont({10});
    t->setTextColor(colour);
    return t;
  };
  // The handler is a member pointer and the lambda captures this, so a click runs that handler on
  // this window.
  auto button = [&](const char* name, Rect r, const char* caption, void (WindowBridge::*handler)()) {
    add<ui::PushButton>(name, 0, r, caption)->onAction = [this, handler] { (this->*handler)(); };
  };
  auto field = [&](const char* name, Rect r, void (WindowBridge::*lostFocus)()) {
    auto* f = add<ui::EditField>(name, 0, r, "");
    f->setFont({10});
    // A position field is taken into the state only when it loses focus, not on every keystroke.
    f->onLostFocus = [this, lostFocus] { (this->*lostFocus)(); };
  };
  // One image group from `top`: import button, status text, the two position rows with the size texts.
  auto group = [&](int n, int top, void (WindowBridge::*import)(), void (WindowBridge::*xLost)(),
                   void (WindowBridge::*yLost)()) {
    // The group number as text is appended to each stem, so group 1 names its controls
    // PushButton1, EditFieldX1 and so on, the names kPositionFields looks up.
    const std::string i = decimal(n);
    auto name = [&](const char* stem) { return std::string(stem) + i; };
    button(name("PushButton").c_str(), Rect{20, top, 200, 20}, n == 1 ? "TGA import for image #1..." : "TGA import for image #2...",
           import);
    // The status, width and height labels take their names from kBridgeImageTexts at index n - 1,
    // so n has to be 1 or 2.
    label(kBridgeImageTexts[size_t(n - 1)].status, Rect{20, top + 26, 380, 30}, "", kStatusColour, true);
    label(name("StaticTextX").c_str(), Rect{20, top + 64, 70, 16}, "image x0 = ", kLabelColour);
    label(name("StaticTextY").c_str(), Rect{20, top + 90, 70, 16}, "image y0 = ", kLabelColour);
    field(name("EditFieldX").c_str(), Rect{92, top + 61, 80, 20}, xLost);
    field(name("EditFieldY").c_str(), Rect{92, top + 87, 80, 20}, yLost);
    label(kBridgeImageTexts[size_t(n - 1)].width, Rect{190, top + 64, 210, 16}, "image x1 = ", kLabelColour);
    label(kBridgeImageTexts[size_t(n - 1)].height, Rect{190, top + 90, 210, 16}, "image y1 = ", kLabelColour);
  };

  label("StaticText0", Rect{20, 16, 180, 16}, "Number of images in Bridg-file:", kLabelColour);
  auto* count = add<ui::PopupMenu>("PopupMenu1", 0, Rect{205, 12, 200, 22});
  count->addRow("1 - blown bridge image only");
  count->addRow("2 - with \"Bailey Bridge\" image");
  count->setSelectedRow(0);
  count->setFont({11});  // the nearest size to 12 at which its longer row fits in the built-in face
  // The row index + 1 becomes NumberOfImages, so row 0 stands for one image and row 1 for two.
  count->onChange = [this] { PopupMenu1_Change(); };
  group(1, 60, &WindowBridge::PushButton1_Action, &WindowBridge::EditFieldX1_LostFocus,
        &WindowBridge::EditFieldY1_LostFocus);
  label("StaticText3", Rect{20, 176, 385, 16}, "(image coordinates offset from (0,0) = upper left edge of the map)",
        kLabelColour);
  // The second group starts 156 pixels lower, at 216, below Separator2 at 200.
  group(2, 60 + kGroupStep, &WindowBridge::PushButton2_Action, &WindowBridge::EditFieldX2_LostFocus,
        &WindowBridge::EditFieldY2_LostFocus);
  add<ui::Separator>("Separator1", 0, Rect{10, 44, 397, 4});
  add<ui::Separator>("Separator2", 0, Rect{10, 200, 397, 4});
  add<ui::Separator>("Separator3", 0, Rect{10, 340, 397, 4});
  auto* note = label("StaticText4", Rect{8, 356, 216, 40},
                     "(you must ensure to have the graphics stored as 16-bit uncompressed TARGA-files.)",
                     kStatusColour, true);
  note->setFont({9});
  note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  button("PushButtonCancel", Rect{230, 362, 80, 20}, "Cancel", &WindowBridge::PushButtonCancel_Action);
  button("PushButtonSave", Rect{318, 362, 88, 20}, "Save As...", &WindowBridge::PushButtonSave_Action);
}

// Each opening discards the files, count and positions of the previous use.
void WindowBridge::Event_Open() { state_ = BridgeState{}; }

void WindowBridge::PopupMenu1_Change() {
  // Row 0 gives 1 and row 1 gives 2.
  state_.NumberOfImages = control<ui::PopupMenu>("PopupMenu1")->selectedRow() + 1;
}

// The handlers pass the 0-based image index, so button 1 fills the state of image 0.
void WindowBridge::PushButton1_Action() { GetMyTARGAfile(0); }
void WindowBridge::PushButton2_Action() { GetMyTARGAfile(1); }
void WindowBridge::EditFieldX1_LostFocus() { AdjustMyEditFields(); }
// The Close handlers do the same work as the LostFocus ones; closeEvent calls all four.
void WindowBridge::EditFieldX1_Close() { AdjustMyEditFields(); }
void WindowBridge::EditFieldY1_LostFocus() { AdjustMyEditFields(); }
void WindowBridge::EditFieldY1_Close() { AdjustMyEditFields(); }
void WindowBridge::EditFieldX2_LostFocus() { AdjustMyEditFields(); }
void WindowBridge::EditFieldX2_Close() { AdjustMyEditFields(); }
void WindowBridge::EditFieldY2_LostFocus() { AdjustMyEditFields(); }
void WindowBridge::EditFieldY2_Close() { AdjustMyEditFields(); }
void WindowBridge::PushButtonCancel_Action() { close(); }
void WindowBridge::PushButtonSave_Action() { SaveNewBridgeFile(); }

void WindowBridge::GetMyTARGAfile(int32_t n) {
  ui::WindowContext ctx(this);
  wendrake::GetMyTARGAfile(ctx, state_, n);
}

void WindowBridge::AdjustMyEditFields() {
  for (const PositionField& f : kPositionFields) {
    auto* field = control<ui::EditField>(f.name);
    // A reference into state_, so the assignment below changes the property itself.
    int32_t& position = f.y ? state_.ImgY0[f.image] : state_.ImgX0[f.image];
    // The field is rewritten with the number bridgePosition took from it, so after each pass the
    // four fields show exactly what state_ holds.
    position = bridgePosition(field->text());
    field->setText(decimal(position));
  }
}

void WindowBridge::SaveNewBridgeFile() {
  ui::WindowContext ctx(this);
  // The lambda lets the save take the current contents of the position fields into state_ before
  // it uses them.
  wendrake::SaveNewBridgeFile(ctx, state_, [this] { AdjustMyEditFields(); });
}

void WindowBridge::closeEvent(QCloseEvent* event) {
  // The fields are taken into state_ before the base class handles the close, so text typed into a
  // field that still has focus is not lost.
  EditFieldX1_Close();
  EditFieldY1_Close();
  EditFieldX2_Close();
  EditFieldY2_Close();
  Window::closeEvent(event);
}

}  // namespace wendrake
