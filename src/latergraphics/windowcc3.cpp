/*
 * Builds the CC3 graphics window and routes each button to a conversion. Layout fixes the width at
 * 350 and lets the height range from kClosedHeight to kOpenHeight. _CreateControls0 places the
 * buttons by row in two columns: game files to TGA on the left, TGA back to game files on the
 * right. Each handler reads the orientation radio buttons where that matters and calls a member
 * wrapper. The wrapper creates a WindowContext for this window and passes it to the free function
 * of the same name, which runs the dialogs and the file work.
 */
#include "latergraphics/windowcc3.h"

#include "latergraphics/archivetga.h"
#include "latergraphics/cc3rastertga.h"
#include "latergraphics/cc3rooftga.h"
#include "mapimages/rasterimage.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

namespace {
using ui::Rect;

const QColor kBackground(26, 84, 29);
const QColor kLabelColour(238, 238, 238);
const QColor kNoteColour(204, 204, 204);

// Two columns: game files to TGA at the left, TGA back to game files at the right. Each button is
// centred in its column; the wide ones (the archives) are 155 pixels, the others 120.
constexpr int kLeftCentre = 88;
// For example, a 120-wide button in the right column spans x 203 to 323, and a 155-wide one in the
// left column spans x 11 to 166.
constexpr int kRightCentre = 263;
constexpr int kButtonWidth = 120;
constexpr int kWideWidth = 155;
constexpr int kButtonHeight = 20;
// The rows' tops: bgm, mmm, ovm, rfm, fx, pix, txtf. The mmm and ovm rows leave room for the size
// hints under their right-hand buttons.
constexpr int kRowTop[] = {36, 62, 100, 138, 164, 190, 216};
}  // namespace

void WindowCC3::Layout() {
  // The window width is pinned by setting both the minimum and the maximum to 350.
  auto a = ui::WindowAttributes::fixedTool("CC3 Graphics", 350, kClosedHeight, CC4upperleftbackground());
  a.background = kBackground;
  a.minWidth = a.maxWidth = 350;
  a.minHeight = kClosedHeight;
  // Only the height can change, between the closed and opened sizes that
  // DisclosureTriangle1_Action switches between.
  a.maxHeight = kOpenHeight;
  applyAttributes(a);
}

void WindowCC3::CreateControls() { _CreateControls0(); }

void WindowCC3::_CreateControls0() {
  // Every label is centred horizontally and anchored at its top, in the given font size and
  // colour.
  auto label = [&](const char* name, Rect r, const char* text, bool multiline, int size, const QColor& colour) {
    auto* t = add<ui::StaticText>(name, 0, r, text, multiline);
    t->setFont({size});
    t->setTextColor(colour);
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return t;
  };
  auto button = [&](const char* name, int row, bool rebuild, bool wide, int fontSize, const char* caption,
                    void (WindowCC3::*handler)()) {
    const int width = wide ? kWideWidth : kButtonWidth;
    const int centre = rebuild ? kRightCentre : kLeftCentre;
    // x is centre minus half the width: PushButton1 in row 0 sits at x 28, top 36, 120 × 20.
    auto* b = add<ui::PushButton>(name, 0, Rect{centre - width / 2, kRowTop[row], width, kButtonHeight}, caption);
    b->setFont({fontSize});
    // The handler is kept as a member pointer and called on this window when the button acts.
    b->onAction = [this, handler] { (this->*handler)(); };
  };
  auto hint = [&](const char* name, int row, const char* text) {
    // A hint sits 2 pixels under its row's right-hand button, 160 wide and centred on 263. For row
    // 1 that is y 84 to 97, which ends before row 2's top at 100.
    label(name, Rect{kRightCentre - 80, kRowTop[row] + kButtonHeight + 2, 160, 13}, text, false, 10, kNoteColour);
  };
  auto toggle = [&](ui::ToggleButton* t, bool on) {
    t->setFont({10});
    t->setTextColor(kLabelColour);
    t->setValue(on);
  };

  label("StaticText1", Rect{4, 8, 342, 20}, "CC3/CC4/CC5/CCM/RtB graphics extract/rebuild", true, 12, kLabelColour);
  button("PushButton1", 0, false, false, 12, "*.bgm -> TGA", &WindowCC3::PushButton1_Action);
  button("PushButton2", 1, false, false, 12, "*.mmm -> TGA", &WindowCC3::PushButton2_Action);
  button("PushButton3", 2, false, false, 12, "*.ovm -> TGA", &WindowCC3::PushButton3_Action);
  button("PushButton4", 3, false, false, 12, "*.rfm -> TGA", &WindowCC3::PushButton4_Action);
  // The bar starts hidden; tgaset::write drives it through this very name, kProgressBar, and shows
  // it only while writing.
  add<ui::ProgressBar>("ProgressBar1", 0, Rect{20, 248, 310, 12})->setVisible(false);
  button("PushButton6", 5, false, true, 12, "CCImages.pix -> TGA", &WindowCC3::PushButton6_Action);
  button("PushButton7", 0, true, false, 12, "TGA -> *.bgm", &WindowCC3::PushButton7_Action);
  button("PushButton8", 1, true, false, 12, "TGA -> *.mmm", &WindowCC3::PushButton8_Action);
  button("PushButton9", 2, true, false, 12, "TGA -> *.ovm", &WindowCC3::PushButton9_Action);
  // The hints go under the mmm and ovm rebuild buttons, rows 1 and 2, which kRowTop spaces wider.
  hint("StaticText3", 1, "(CC3-RtB: 160x160 pixels)");
  hint("StaticText2", 2, "(RtB: 716x716 pixels)");

  // Below the fold: visible only in the opened window.
  toggle(add<ui::RadioButton>("RadioButton1", 0, Rect{20, 302, 320, 18},
                              "TGA export: pixel lines orientation TOP-to-BOTTOM"),
         true);
  // RadioButton1 starts selected, so bottomToTop() is false and exports are top-to-bottom until
  // the user changes it.
  toggle(add<ui::RadioButton>("RadioButton2", 0, Rect{20, 322, 320, 18},
                              "TGA export: pixel lines orientation BOTTOM-to-TOP"),
         false);
  // The triangle's action resizes the window so that the controls under it are shown or hidden.
  add<ui::DisclosureTriangle>("DisclosureTriangle1", 0, Rect{4, 272, 18, 18})->onAction = [this] {
    DisclosureTriangle1_Action();
  };
  add<ui::Separator>("Separator1", 0, Rect{26, 279, 318, 4});
  label("StaticText4", Rect{20, 344, 310, 14}, "(has no effect upon visibility in graphics editor)", false, 10,
        kLabelColour);
  // The CCImages.fx buttons share row 4, the wide size and a 10-point font, since their captions
  // are longer.
  button("PushButton5", 4, false, true, 10, "CC3's CCImages.fx -> TGA", &WindowCC3::PushButton5_Action);
  button("PushButton10", 4, true, true, 10, "TGA -> CC3's CCImages.fx", &WindowCC3::PushButton10_Action);
  button("PushButton11", 5, true, true, 12, "TGA -> CCImages.pix", &WindowCC3::PushButton11_Action);
  button("PushButtonCC3txtfExtract", 6, false, false, 12, "CC3 txtf-> TGA",
         &WindowCC3::PushButtonCC3txtfExtract_Action);
  button("PushButtonCC3txtfRebuild", 6, true, false, 12, "TGA -> CC3 txtf",
         &WindowCC3::PushButtonCC3txtfRebuild_Action);
}

// Bottom-to-top means exactly that RadioButton1 is not selected.
bool WindowCC3::bottomToTop() const { return !control<ui::RadioButton>("RadioButton1")->value(); }

// The bgm and txtf conversions pass their own tags, while mmm and ovm share kZeroTag and differ
// only in their kind.
void WindowCC3::PushButton1_Action() { CC3TxtrToTGA(raster::kBackgroundMapTag, bottomToTop(), "bgm"); }
void WindowCC3::PushButton2_Action() { CC3TxtrToTGA(raster::kZeroTag, bottomToTop(), "mmm"); }
void WindowCC3::PushButton3_Action() { CC3TxtrToTGA(raster::kZeroTag, bottomToTop(), "ovm"); }
void WindowCC3::PushButton4_Action() { CC3RoofsToTGA(bottomToTop(), "rfm"); }
// The pix extraction goes to CC4ImagesToTGA; only the rebuild buttons below share
// TGAtoCCImagesOrTEX.
void WindowCC3::PushButton6_Action() { CC4ImagesToTGA(bottomToTop(), "pix"); }
void WindowCC3::PushButton7_Action() { TGAtoCC3Txtr(raster::kBackgroundMapTag, "bgm"); }
void WindowCC3::PushButton8_Action() { TGAtoCC3Txtr(raster::kZeroTag, "mmm"); }
void WindowCC3::PushButton9_Action() { TGAtoCC3Txtr(raster::kZeroTag, "ovm"); }

void WindowCC3::DisclosureTriangle1_Action() {
  // The window's content height follows the triangle's state: open gives kOpenHeight, closed gives
  // kClosedHeight.
  setContentHeight(control<ui::DisclosureTriangle>("DisclosureTriangle1")->value() ? kOpenHeight : kClosedHeight);
}

void WindowCC3::PushButton5_Action() { CC3fxImagesToTGA(bottomToTop(), "fx"); }
// The archive kind value selects the fx or pix layout, and the name is the archive's default file
// name.
void WindowCC3::PushButton10_Action() { TGAtoCCImagesOrTEX(kFxArchive, "CCImages.fx"); }
void WindowCC3::PushButton11_Action() { TGAtoCCImagesOrTEX(kPixArchive, "CCImages.pix"); }
void WindowCC3::PushButtonCC3txtfExtract_Action() { CC3TxtrToTGA(raster::kTextureTag, bottomToTop(), "txtf"); }
void WindowCC3::PushButtonCC3txtfRebuild_Action() { TGAtoCC3Txtr(raster::kTextureTag, "txtf"); }

void WindowCC3::CC3TxtrToTGA(const std::string& tag, bool bottomToTop, const std::string& kind) {
  // The context lives on the stack for this one conversion, so every dialog and message of the run
  // belongs to this window.
  ui::WindowContext ctx(this);
  wendrake::CC3TxtrToTGA(ctx, tag, bottomToTop, kind);
}

void WindowCC3::CC3RoofsToTGA(bool bottomToTop, const std::string& ext) {
  ui::WindowContext ctx(this);
  wendrake::CC3RoofsToTGA(ctx, bottomToTop, ext);
}

void WindowCC3::CC4ImagesToTGA(bool bottomToTop, const std::string& ext) {
  ui::WindowContext ctx(this);
  wendrake::CC4ImagesToTGA(ctx, bottomToTop, ext);
}

void WindowCC3::TGAtoCC3Txtr(const std::string& tag, const std::string& kind) {
  ui::WindowContext ctx(this);
  wendrake::TGAtoCC3Txtr(ctx, tag, kind);
}

void WindowCC3::CC3fxImagesToTGA(bool bottomToTop, const std::string& ext) {
  ui::WindowContext ctx(this);
  wendrake::CC3fxImagesToTGA(ctx, bottomToTop, ext);
}

void WindowCC3::TGAtoCCImagesOrTEX(int32_t archiveKind, const std::string& archiveName) {
  ui::WindowContext ctx(this);
  wendrake::TGAtoCCImagesOrTEX(ctx, archiveKind, archiveName);
}

}  // namespace wendrake
