/*
 * Builds the CC2 textures window and sends each of its buttons to a converter between a game file
 * and TGA images. TxtrToTGA and TGAToTxtr handle the raster files (Txtr, BGMap, MMMap, OVMap).
 * RoofToTGA handles roof and bridge exports, and TGAToRoof handles roof imports. A bridge import
 * opens the bridge builder window instead. Export handlers read the row order from the radio
 * buttons and the coordinate check box at the moment of the click. The window has a fixed width of
 * 350, and its height switches between kClosedHeight and kOpenHeight with the disclosure triangle;
 * the export options lie in the part that only the open height shows.
 */
#include "cc2graphics/windowtexture.h"

#include "cc2graphics/rastertga.h"
#include "cc2graphics/rooftga.h"
#include "cc2graphics/windowbridge.h"
#include "mapimages/rasterimage.h"
#include "platform/ui/windowcontext.h"
#include "roofs/rooffile.h"
#include "shell/app.h"

namespace wendrake {

namespace {
using ui::Rect;

const QColor kLabelColour(238, 238, 238);
const QColor kNoteColour(204, 204, 204);

// The button rows: export at the left, import at the right, 35 pixels apart.
constexpr int kFirstRowTop = 50;
constexpr int kRowStep = 35;
constexpr int kExportLeft = 20;
constexpr int kImportLeft = 190;
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 20;
// Example: row 0 starts at y 50, row 3 at 155 and row 5 (the roof buttons) at 225.
constexpr int rowTop(int row) { return kFirstRowTop + row * kRowStep; }
}  // namespace

void WindowTexture::Layout() {
  auto a = ui::WindowAttributes::fixedTool("CC2 Textures", 350, kClosedHeight, CC2upperleftbackground());
  // Equal minimum and maximum fix the width at 350; the height may range from closed to open.
  a.minWidth = a.maxWidth = 350;
  a.minHeight = kClosedHeight;
  a.maxHeight = kOpenHeight;
  applyAttributes(a);
}

void WindowTexture::CreateControls() { _CreateControls0(); }

void WindowTexture::_CreateControls0() {
  auto label = [&](const char* name, Rect r, const char* text, bool multiline, int size, const QColor& colour,
                   Qt::Alignment alignment) {
    auto* t = add<ui::StaticText>(name, 0, r, text, multiline);
    t->setFont({size});
    t->setTextColor(colour);
    t->setAlignment(alignment);
    return t;
  };
  // A button of the rows.
  auto button = [&](const char* name, int row, bool import, const char* caption, void (WindowTexture::*handler)()) {
    // Import buttons sit at x 190 and export buttons at x 20; every button is 140 x 20.
    add<ui::PushButton>(name, 0, Rect{import ? kImportLeft : kExportLeft, rowTop(row), kButtonWidth, kButtonHeight},
                        caption)
        ->onAction = [this, handler] { (this->*handler)(); };
  };
  auto note = [&](const char* name, int row, const char* text) {
    // A note sits one pixel below the import button of its row: row 2 gives top 50 + 70 + 20 + 1 =
    // 141.
    label(name, Rect{kImportLeft, rowTop(row) + kButtonHeight + 1, kButtonWidth, 13}, text, false, 10, kNoteColour,
          Qt::AlignHCenter | Qt::AlignTop);
  };
  auto toggle = [&](ui::ToggleButton* t, bool on) {
    // Sets the shared font and colour and the initial state of a radio button or check box.
    t->setFont({10});
    t->setTextColor(kLabelColour);
    t->setValue(on);
  };

  // The second line fits the window's width only at 9 pixels (14 would need 521).
  label("StaticText1", Rect{2, 12, 346, 30},
        "Close Combat 2\rTxtr-/BGMap-/OVMap-/MMMap-/Bridg-file and Roof data extractor/rebuilder", true, 9,
        kLabelColour, Qt::AlignHCenter | Qt::AlignTop);
  button("PushButton1", 0, false, "Txtr### -> TGA", &WindowTexture::PushButton1_Action);
  button("PushButton2", 0, true, "TGA -> Txtr###", &WindowTexture::PushButton2_Action);
  button("PushButton3", 1, false, "BGMap### -> TGA", &WindowTexture::PushButton3_Action);
  button("PushButton4", 1, true, "TGA -> BGMap###", &WindowTexture::PushButton4_Action);
  button("PushButton5", 2, false, "MMMap### -> TGA", &WindowTexture::PushButton5_Action);
  button("PushButton7", 3, false, "OVMap### -> TGA", &WindowTexture::PushButton7_Action);
  button("PushButton9", 5, false, "Roof### -> TGA", &WindowTexture::PushButton9_Action);
  // The progress bar starts hidden, in the gap between the last button row and the disclosure
  // triangle.
  auto* progress = add<ui::ProgressBar>(kTextureProgressBar, 0, Rect{20, 290, 310, 12});
  progress->setVisible(false);
  button("PushButton11", 4, false, "Bridg### -> TGA", &WindowTexture::PushButton11_Action);
  button("PushButton6", 2, true, "TGA -> MMMap###", &WindowTexture::PushButton6_Action);
  button("PushButton8", 3, true, "TGA -> OVMap###", &WindowTexture::PushButton8_Action);
  note("StaticText3", 2, "(max. 140x140 pixels)");
  note("StaticText5", 3, "(max. 1142x646 pixels)");
  button("PushButton12", 4, true, "TGA -> Bridg###", &WindowTexture::PushButton12_Action);

  // Below the fold: visible only in the opened window.
  toggle(add<ui::RadioButton>("RadioButton1", 0, Rect{20, 352, 320, 18},
                              "TGA export: pixel lines orientation TOP-to-BOTTOM"),
         true);
  toggle(add<ui::RadioButton>("RadioButton2", 0, Rect{20, 372, 320, 18},
                              "TGA export: pixel lines orientation BOTTOM-to-TOP"),
         false);
  // Each click switches the content height through DisclosureTriangle1_Action.
  add<ui::DisclosureTriangle>("DisclosureTriangle1", 0, Rect{4, 318, 18, 18})->onAction = [this] {
    DisclosureTriangle1_Action();
  };
  add<ui::Separator>("Separator1", 0, Rect{26, 325, 318, 4});
  label("StaticText2", Rect{20, 392, 310, 14}, "(has no effect upon visibility in graphics editor)", false, 10,
        kLabelColour, Qt::AlignHCenter | Qt::AlignTop);
  toggle(add<ui::CheckBox>("CheckBoxRoofNames", 0, Rect{20, 412, 320, 18}, "Embedding roof coordinates in file name"),
         true);

  label("StaticText4", Rect{20, 252, 226, 28}, "extract TGAs from Roof### with increased name numbering from offset:",
        true, 10, kLabelColour, Qt::AlignLeft | Qt::AlignTop);
  auto* numbering = add<ui::PopupMenu>(kRoofNumberingList, 0, Rect{250, 255, 80, 22});
  numbering->setFont({10});
  // Ten rows, "0" to "9000" in steps of 1000; row 0 is selected.
  for (int d = 0; d <= 9; ++d) numbering->addRow(std::to_string(d * 1000));
  numbering->setSelectedRow(0);
  button("PushButton10", 5, true, "TGA -> Roof###", &WindowTexture::PushButton10_Action);
}

// True only when RadioButton1 is not set, which the default layout leaves set.
bool WindowTexture::bottomToTop() const { return !control<ui::RadioButton>("RadioButton1")->value(); }
bool WindowTexture::embedCoordinates() const { return control<ui::CheckBox>("CheckBoxRoofNames")->value(); }

void WindowTexture::PushButton1_Action() { TxtrToTGA(raster::kTextureTag, bottomToTop(), "Txtr"); }
void WindowTexture::PushButton2_Action() { TGAToTxtr(raster::kTextureTag, "Txtr"); }
void WindowTexture::PushButton3_Action() { TxtrToTGA(raster::kBackgroundMapTag, bottomToTop(), "BGMap"); }
void WindowTexture::PushButton4_Action() { TGAToTxtr(raster::kBackgroundMapTag, "BGMap"); }
// MMMap and OVMap share kZeroTag; only the kind text tells the two conversions apart.
void WindowTexture::PushButton5_Action() { TxtrToTGA(raster::kZeroTag, bottomToTop(), "MMMap"); }
void WindowTexture::PushButton7_Action() { TxtrToTGA(raster::kZeroTag, bottomToTop(), "OVMap"); }
void WindowTexture::PushButton6_Action() { TGAToTxtr(raster::kZeroTag, "MMMap"); }
void WindowTexture::PushButton8_Action() { TGAToTxtr(raster::kZeroTag, "OVMap"); }
// Bridge files export through the roof converter with roof::kBridgeTag, but their import
// (PushButton12) opens the bridge builder window.
void WindowTexture::PushButton11_Action() { RoofToTGA(roof::kBridgeTag, bottomToTop(), "Bridg", embedCoordinates()); }
void WindowTexture::PushButton9_Action() { RoofToTGA(roof::kRoofTag, bottomToTop(), "Roof", embedCoordinates()); }
void WindowTexture::PushButton10_Action() { TGAToRoof(); }
// The bridge window is opened from here only, and it keeps its own BridgeState.
void WindowTexture::PushButton12_Action() { openToolWindow<WindowBridge>(); }

void WindowTexture::DisclosureTriangle1_Action() {
  // The triangle's value true means opened, which shows the export options below the fold.
  setContentHeight(control<ui::DisclosureTriangle>("DisclosureTriangle1")->value() ? kOpenHeight : kClosedHeight);
}

void WindowTexture::TxtrToTGA(const std::string& tag, bool bottomToTop, const std::string& kind) {
  // Each conversion gets a WindowContext bound to this window for its dialogs and messages.
  ui::WindowContext ctx(this);
  wendrake::TxtrToTGA(ctx, tag, bottomToTop, kind);
}

void WindowTexture::TGAToTxtr(const std::string& tag, const std::string& kind) {
  ui::WindowContext ctx(this);
  wendrake::TGAToTxtr(ctx, tag, kind);
}

void WindowTexture::RoofToTGA(const std::string& tag, bool bottomToTop, const std::string& kind,
                              bool embedCoordinates) {
  ui::WindowContext ctx(this);
  wendrake::RoofToTGA(ctx, tag, bottomToTop, kind, embedCoordinates);
}

void WindowTexture::TGAToRoof() {
  ui::WindowContext ctx(this);
  wendrake::TGAToRoof(ctx);
}

}  // namespace wendrake
