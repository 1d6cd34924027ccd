/*
 * Builds the end-of-line converter window and hands its work to the free folder-tree and
 * conversion functions. The two push buttons call AskForThisFolder with mode 2 or 3, which reads
 * the radio button and check boxes through fileChoice before the walk begins. The result list
 * grows with the window on resize. The member wrappers only gather the choice and pass the
 * window's context on to the free functions of the same names.
 */
#include "utilities/windoweolstripper.h"

#include <algorithm>

#include "utilities/eolconvert.h"

namespace wendrake {

namespace {
using ui::Rect;
}  // namespace

void WindowEOLstripper::Layout() {
  auto a = ui::WindowAttributes::resizableDocument("CC2 EOL-Char-Adjusting", 440, 500);
  a.background = QColor(127, 175, 38);
  applyAttributes(a);
}

// Controls are created by name, and fileChoice reads the radio button and check boxes by these
// same names, so a renamed control must be renamed there too.
void WindowEOLstripper::_CreateControls0() {
  auto radio = [&](const char* name, Rect r, const char* caption, bool on) {
    add<ui::RadioButton>(name, 0, r, caption)->setValue(on);
  };
  auto label = [&](const char* name, Rect r, const char* text, ui::FontSpec font, bool multiline, bool centred) {
    auto* t = add<ui::StaticText>(name, 0, r, text, multiline);
    t->setFont(font);
    if (centred) t->setAlignment(Qt::AlignHCenter);
  };
  auto box = [&](const char* name, int top, const char* caption, bool on) {
    add<ui::CheckBox>(name, 0, Rect{42, top, 380, 20}, caption)->setValue(on);
  };
  auto button = [&](const char* name, int left, const char* caption, void (WindowEOLstripper::*handler)()) {
    // Each button keeps a pointer to its member handler and calls it on this window when pressed.
    add<ui::PushButton>(name, 0, Rect{left, 297, 150, 20}, caption)->onAction = [this, handler] {
      (this->*handler)();
    };
  };

  // RadioButtonAll starts off and RadioButtonScanOnlyNames on, so a new window converts only named
  // files. Only the latter is read by fileChoice.
  radio("RadioButtonAll", Rect{20, 42, 400, 20}, "convert all files without checking the file format", false);
  label("StaticTextTitle", Rect{15, 10, 405, 35},
        "Convert the end-of-line delimiter of CC2 text-files of the entire CC2 installation (on HD or CD-image)",
        {12, true}, true, true);
  label("StaticTextWarningAll", Rect{50, 61, 300, 20}, "(not recommended)", {10}, false, false);
  radio("RadioButtonScanOnlyNames", Rect{20, 93, 400, 20}, "convert only files in the 'DATA' folder with these names...",
        true);
  box("CheckBoxBaseNames", 115, "Base files ending with 'NAMES' (Batnames, USNames ...)", true);
  box("CheckBoxBaseSol", 135, "Base files 'Elements', 'SolActn', 'Soldiers'", true);
  box("CheckBoxBaseTeams", 155, "Base files 'Teams', 'TeamDesc', 'Vehicles', 'Weapons'", true);
  box("CheckBoxBattles", 175, "Battle files 'AlOOB', 'AxOOB', 'Scenario', 'Script'", true);
  box("CheckBoxBriefing", 195, "Briefing files starting with 'Albr', 'Axbr'", true);
  box("CheckBoxCampaign", 215, "Campaign files 'Sector', 'Grand', 'XXXOOB', 'XXXREQ'", true);
  box("CheckBoxOps", 235, "Ops files 'AlOOB', 'AxOOB', 'AlReq', 'AxReq', 'Ops'", true);
  // Maps is the one set off at the start, as in EolFileChoice's defaults.
  box("CheckBoxMaps", 255, "Map data files starting with 'Map' but without filetype", false);
  button("PushButtonStripLF", 35, "Delete all LF-chars", &WindowEOLstripper::PushButtonStripLF_Action);
  button("PushButtonAddLF", 255, "Add LF-chars", &WindowEOLstripper::PushButtonAddLF_Action);
  label("StaticTextBottom", Rect{20, 330, 400, 40},
        "The operation will be done to the all specified files of the selected folder including all subfolders !",
        {10}, true, true);
  // Three columns: two 40-pixel ones headed R and W, then the file name.
  auto* list = add<ui::ListBox>(kListFilesDone, 0, Rect{20, 364, 400, 130}, 3);
  list->setHeading(0, "R");
  list->setHeading(1, "W");
  list->setHeading(2, "Filename");
  // Paths are long and the file's own name is at their end: the name column takes the list's free
  // width, a path too long for it loses letters in its middle, and its row shows it whole on hover.
  list->setColumnWidths({40, 40}, true);
  list->setElideMode(Qt::ElideMiddle);
  list->setToolTipColumn(2);
  list->setGridLines(false);
  list->setUserEditable(false);
}

void WindowEOLstripper::Event_Resized() {
  auto* list = control<ui::ListBox>(kListFilesDone);
  const Rect b = list->bounds();
  // A list whose top lies at or below the content's bottom is left as it is. Otherwise it keeps
  // equal margins left and right and a 4-pixel margin below. For example, with content 440 by 500,
  // left 20 and top 364, it becomes 400 wide and 500 - 364 - 4 = 132 high.
  if (b.top >= contentHeight()) return;
  // Within four pixels of the bottom the list keeps no height rather than a negative one.
  list->setBounds({b.left, b.top, std::max(0, contentWidth() - 2 * b.left), std::max(0, contentHeight() - b.top - 4)});
}

// Reads each toggle as it stands at the call, so a folder run uses the choice at the moment its
// button was pressed.
EolFileChoice WindowEOLstripper::fileChoice() const {
  auto on = [this](const char* name) { return control<ui::ToggleButton>(name)->value(); };
  EolFileChoice c;
  c.scanOnlyNames = on("RadioButtonScanOnlyNames");
  c.baseNames = on("CheckBoxBaseNames");
  c.baseSol = on("CheckBoxBaseSol");
  c.baseTeams = on("CheckBoxBaseTeams");
  c.battles = on("CheckBoxBattles");
  c.briefing = on("CheckBoxBriefing");
  c.campaign = on("CheckBoxCampaign");
  c.ops = on("CheckBoxOps");
  c.maps = on("CheckBoxMaps");
  return c;
}

void WindowEOLstripper::ScanFolder(const std::string& parentName, const FileItem* folder, int32_t mode) {
  wendrake::ScanFolder(context_, parentName, folder, mode, fileChoice());
}

// Only whether the file was converted is passed on; the rest of the conversion's result is
// dropped.
bool WindowEOLstripper::ConvertTextFile(const FileItem* file, int32_t mode) {
  return wendrake::ConvertTextFile(file, mode).converted;
}

void WindowEOLstripper::AskForThisFolder(int32_t mode) { wendrake::AskForThisFolder(context_, mode, fileChoice()); }

// A single file needs no file choice, so only the context goes along.
void WindowEOLstripper::AskForThisFile(int32_t mode) { wendrake::AskForThisFile(context_, mode); }

}  // namespace wendrake
