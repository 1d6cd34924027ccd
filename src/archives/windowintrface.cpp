/*
 * Lays out the interface tool window and hands its two buttons to the interface archive engine.
 * Each handler wraps this window in a WindowContext, so the engine reports in the status text and
 * the two progress bars created here under the intrface names.
 */
#include "archives/windowintrface.h"

#include "archives/intrfacetga.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

namespace {
using ui::Rect;
const QColor kHeading(0xEE, 0xEE, 0xEE);
// The status line is as light as the heading: a dark teal could not be read on the dark backdrop.
const QColor kStatus(0xEE, 0xEE, 0xEE);
const QColor kNote(0xAA, 0xAA, 0xAA);
}  // namespace

void WindowIntrface::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("Intrface X/I", 339, 264, CC2upperleftbackground()));
}

void WindowIntrface::_CreateControls0() {
  addLabel("StaticText1", 0, Rect{13, 14, 316, 43}, "Close Combat 2 Intrface.cc2-file\rdata extractor/rebuilder", true,
           14, kHeading)
      ->setAlignment(Qt::AlignHCenter);
  // It is created empty and visible, and the runs write their reports into it.
  addLabel(intrface::kStatusText, 0, Rect{9, 190, 320, 17}, "", true, 10, kStatus);
  // Both buttons share one row at y 79, each 100 wide, and each action calls its handler member on
  // this window.
  auto button = [&](const char* name, int left, const char* caption, void (WindowIntrface::*handler)()) {
    auto* b = add<ui::PushButton>(name, 0, Rect{left, 79, 100, 20}, caption);
    b->setFont({12});
    b->onAction = [this, handler] { (this->*handler)(); };
  };
  button("PushButtonExtractIntrface", 20, "Extract...", &WindowIntrface::PushButtonExtractIntrface_Action);
  button("PushButtonRebuildIntrface", 200, "Rebuild...", &WindowIntrface::PushButtonRebuildIntrface_Action);
  addLabel("StaticText2", 0, Rect{159, 111, 170, 46},
           "(you must ensure to have the graphics stored as 16-bit uncompressed TARGA-files.)", true, 9, kNote)
      ->setAlignment(Qt::AlignHCenter);
  // The run bar sits above the row bar, and both start hidden.
  add<ui::ProgressBar>(intrface::kRunBar, 0, Rect{10, 214, 320, 12})->setVisible(false);
  add<ui::ProgressBar>(intrface::kRowBar, 0, Rect{10, 235, 320, 12})->setVisible(false);
}

// Clearing the status text on opening drops the report of an earlier run.
void WindowIntrface::Event_Open() { control<ui::StaticText>(intrface::kStatusText)->setText(""); }

void WindowIntrface::RebuildIntrfaceCC2() {
  ui::WindowContext ctx(this);
  wendrake::RebuildIntrfaceCC2(ctx);
}

void WindowIntrface::ExtractIntrfaceCC2() {
  ui::WindowContext ctx(this);
  wendrake::ExtractIntrfaceCC2(ctx);
}

}  // namespace wendrake
