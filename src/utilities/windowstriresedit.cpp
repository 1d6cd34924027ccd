#include "utilities/windowstriresedit.h"

#include "platform/io/dialogs.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"
#include "utilities/striresedit.h"

namespace wendrake {

namespace {
using ui::Rect;
const QColor kLight(0xEE, 0xEE, 0xEE);
const QColor kDim(0xAA, 0xAA, 0xAA);
}  // namespace

void WindowStriResEdit::Layout() {
  applyAttributes(ui::WindowAttributes::fixedTool("Edit the stri-Resource", 449, 447, CC2upperleftbackground(), false));
}

void WindowStriResEdit::_CreateControls0() {
  auto button = [&](const char* name, Rect r, const char* caption, void (WindowStriResEdit::*handler)()) {
    add<ui::PushButton>(name, 0, r, caption)->onAction = [this, handler] { (this->*handler)(); };
  };
  button("PushButtonLoad", Rect{8, 374, 69, 20}, "Load...", &WindowStriResEdit::PushButtonLoad_Action);
  button("PushButtonSave", Rect{96, 374, 69, 20}, "Patch...", &WindowStriResEdit::PushButtonSave_Action);
  auto* list = add<ui::ListBox>(kStriList, 0, Rect{20, 81, 410, 277}, 1);
  list->setHeadingsVisible(false);
  // The game's strings are Mac text; an edit that the Mac cannot store is refused.
  list->setCharset(ui::ListBox::Charset::MacRoman);
  list->onEditRefused = [this](int, int) {
    dialogs().message(
        "The Mac's character set cannot hold every character of this text; the line keeps its former text.");
  };
  addLabel("StaticText1", 0, Rect{37, 7, 376, 25}, "CC2-'stri'-res editing (MacOS version only)", false, 14, kLight)
      ->setAlignment(Qt::AlignHCenter);
  addLabel("StaticText2", 0, Rect{20, 30, 410, 60},
        "CC2 strings are stored in the 'stri'-res with ID=1000 inside the resource fork of the ZIVO executable "
        "(Mac-version) and the file 'cc2rsrc.dll' (PC-version).",
        true, 10, kDim)
      ->setAlignment(Qt::AlignHCenter);
  addLabel(kStriReportLabel, 0, Rect{291, 374, 145, 20}, "", false, 12, kLight);
  // At 10 pixels "(unknown number of entries)" would pass the label's width by a pixel.
  addLabel(kStriCommentLabel, 0, Rect{291, 394, 145, 20}, "", false, 9, kDim);
  button("PushButtonExport", Rect{8, 398, 157, 20}, "Export to text file...",
         &WindowStriResEdit::PushButtonExport_Action);
  // Light like the other captions: black could not be read on the dark backdrop behind it.
  addLabel(kStriFileNameLabel, 0, Rect{20, 359, 410, 16}, "", false, 10, kLight);
  auto* box = add<ui::CheckBox>("CheckBoxControlEditable", 0, Rect{8, 424, 350, 20},
                                "enable editing of lines containing control-chars");
  box->setFont({10});
  box->onAction = [this] { CheckBoxControlEditable_Action(); };
}

void WindowStriResEdit::CheckBoxControlEditable_Action() {
  // Turning the box off leaves editable rows editable until the next load.
  if (!control<ui::CheckBox>("CheckBoxControlEditable")->value()) return;
  auto* list = control<ui::ListBox>(kStriList);
  for (int row = 0; row < list->rowCount(); ++row) list->setCellEditable(row, 0, true);
}

void WindowStriResEdit::LoadStriResource() {
  ui::WindowContext ctx(this);
  wendrake::LoadStriResource(ctx, control<ui::CheckBox>("CheckBoxControlEditable")->value());
}

void WindowStriResEdit::SaveStriResource() {
  ui::WindowContext ctx(this);
  wendrake::SaveStriResource(ctx);
}

void WindowStriResEdit::ExportStriResource() {
  ui::WindowContext ctx(this);
  wendrake::ExportStriResource(ctx);
}

}  // namespace wendrake
