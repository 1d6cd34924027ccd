/*
 * Builds the gadget window's fixed layout and controls, then hands each button's press to the
 * shared gadget engine. Each handler picks CC2 or CC3 and wraps this window in a WindowContext.
 * Through that context the engine's messages, status text, progress bar and gap controls reach the
 * controls created here by the names in the gadget namespace. The window holds nothing between
 * runs.
 */
#include "archives/windowgadget.h"

#include "archives/gadgetarchive.h"
#include "archives/gadgettga.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

namespace {
using ui::Rect;
const QColor kLight(0xEE, 0xEE, 0xEE);
const QColor kMiddle(0xCC, 0xCC, 0xCC);
const QColor kDim(0xAA, 0xAA, 0xAA);
}  // namespace

void WindowGadget::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("CC2/CC3 Gadget X/I", 352, 250, CC2upperleftbackground()));
}

void WindowGadget::CreateControls() { _CreateControls0(); }

void WindowGadget::_CreateControls0() {
  // Each button gets a pointer to its handler member; the action captures this window and that
  // pointer, so pressing the button calls that member on this window.
  auto button = [&](const char* name, Rect r, const char* caption, void (WindowGadget::*handler)()) {
    auto* b = add<ui::PushButton>(name, 0, r, caption);
    b->setFont({12});
    b->onAction = [this, handler] { (this->*handler)(); };
  };
  addLabel("StaticText1", 0, Rect{13, 14, 327, 43}, "Close Combat 2/3 Gadget-file\rdata extractor/rebuilder", true, 14,
           kLight)
      ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  button("PushButton1", Rect{30, 162, 120, 20}, "Extract CC2...", &WindowGadget::PushButton1_Action);
  button("PushButton2", Rect{190, 162, 120, 20}, "Rebuild CC2...", &WindowGadget::PushButton2_Action);
  // The progress bar and the status text share the bottom strip and both start hidden; the
  // operations reach them by the gadget names.
  add<ui::ProgressBar>(gadget::kProgressBar, 0, Rect{10, 228, 330, 12})->setVisible(false);
  addLabel(gadget::kStatusText, 0, Rect{6, 224, 330, 20}, "", false, 10, kLight)->setVisible(false);
  add<ui::EditField>(gadget::kGapPositionField, 0, Rect{210, 65, 80, 22}, "")->setFont({12});
  addLabel("StaticText4", 0, Rect{10, 57, 196, 39}, "while extracting insert \ra gap in numbering at position:", true, 11,
           kMiddle);
  addLabel("StaticText5", 0, Rect{10, 90, 335, 36},
           "(CC2 only: recommended position for team 133 in Gadget1's sequence is 806 (counted from 0). Nothing "
           "entered means 'no gap'.)",
           true, 9, kDim);
  addLabel("StaticText6", 0, Rect{13, 121, 193, 34}, "size of intended gap \r(minimum 1 entry):", true, 11, kMiddle);
  auto* gapSize = add<ui::PopupMenu>(gadget::kGapSizeList, 0, Rect{210, 125, 80, 20});
  gapSize->setFont({12});
  // The rows run from " 1" to " 9", then from "10" to "66": one-digit sizes get a leading space so
  // they line up, and row 0, selected next, is size 1.
  for (int size = 1; size <= 66; ++size) gapSize->addRow((size < 10 ? " " : "") + std::to_string(size));
  gapSize->setSelectedRow(0);
  button("PushButton3", Rect{30, 194, 120, 20}, "Extract CC3...", &WindowGadget::PushButton3_Action);
  button("PushButton4", Rect{190, 192, 120, 20}, "Rebuild CC3...", &WindowGadget::PushButton4_Action);
}

void WindowGadget::PushButton1_Action() { CC2GadgetExtract(gadget::kCC2); }
void WindowGadget::PushButton2_Action() { CC2GadgetRebuild(gadget::kCC2); }
void WindowGadget::PushButton3_Action() { CC2GadgetExtract(gadget::kCC3); }
void WindowGadget::PushButton4_Action() { CC2GadgetRebuild(gadget::kCC3); }

void WindowGadget::CC2GadgetRebuild(int32_t version) {
  // The context lives only for this call, and the engine's reports reach this window through it.
  ui::WindowContext ctx(this);
  wendrake::CC2GadgetRebuild(ctx, version);
}

void WindowGadget::CC2GadgetExtract(int32_t version) {
  ui::WindowContext ctx(this);
  wendrake::CC2GadgetExtract(ctx, version);
}

int32_t WindowGadget::IdentifyGadgetVersion(const std::string& tag, int32_t firstByte) {
  return wendrake::IdentifyGadgetVersion(tag, firstByte);
}

}  // namespace wendrake
