/*
 * Handlers for the map tool window's pages and thin wrappers around the engines they start. A
 * page's select button clears its labels and runs RunMapDataFileCheck, which stores the chosen
 * path, the map's maxx and maxy and the check's verdict in state_. Only after a valid check are
 * the page's lists and buttons filled and shown. On the Convert/Shrink page, EdgeChanged and
 * DeployChanged keep the kept rectangle and the deployment lists consistent, and the action
 * handlers turn list rows into tile edges and pixel bounds before calling an engine.
 */
#include "mapwindow/windowmapdata.h"

#include <cmath>

#include "common/enginesteps.h"
#include "mapdata/dataconvertshrink.h"
#include "mapdata/translationtablefile.h"
#include "mapimages/bgmapconvert.h"
#include "mapimages/overviewmaps.h"
#include "mapwindow/windowhelproofconvert.h"
#include "platform/io/dialogs.h"
#include "platform/io/textnumber.h"
#include "platform/ui/windowcontext.h"
#include "shell/app.h"

namespace wendrake {

namespace {
// Colour given to a page's file label when its CheckLabels asks for it.
const QColor kBlack(0, 0, 0);

// Page 1's controls of steps 3 to 6 that its check hides and, after a good check, shows again.
const char* const kKeptRectangleLabels[] = {"StaticText2",   "StaticTextHorizontal", "StaticTextVertical",
                                            "StaticTextLeft", "StaticTextRight",      "StaticTextTop",
                                            "StaticTextBottom"};
// Their rows are 1-based tile numbers, so a row index is the tile minus one.
const char* const kEdgeLists[] = {"PopupMenuLeft", "PopupMenuRight", "PopupMenuTop", "PopupMenuBottom"};
// Shown and hidden together with the edge lists.
const char* const kDeployControls[] = {"StaticText3", "StaticTextHorizDeploy", "StaticTextVertiDeploy"};
const char* const kDeployLists[] = {"PopupMenuDeployX", "PopupMenuDeployY"};
// Labels that each check hides and that a valid check shows again.
const char* const kLaterLabels[] = {"StaticTextCC2Warning", "StaticText4", "StaticText5", "StaticText6",
                                    "StaticText7",          "StaticText10", "StaticText11", "StaticText33"};
// Before each check every one of these is hidden and disabled; a valid check shows them all and
// enables them by the file's format.
const char* const kActionButtons[] = {"PushButton4",
                                      "PushButton5",
                                      "PushButton6",
                                      "PushButton7",
                                      "PushButton8",
                                      "PushButton9",
                                      "PushButtonShrinkScenario",
                                      "PushButtonShrinkBTD",
                                      "PushButtonScenarioConvert3to2",
                                      "PushButtonScenarioConvert4to2",
                                      "PushButtonScenarioConvert2to6",
                                      "PushButton13"};
// Order is top, bottom, left, right; each box gets rows 0 to 255 after a valid expand check.
const char* const kExpandMargins[] = {"ComboBoxExpTop", "ComboBoxExpBot", "ComboBoxExpLeft", "ComboBoxExpRight"};
// Disabled at the start of each expand check; a valid check enables them, the bridge button only
// for format 2.
const char* const kExpandButtons[] = {"PushButtonExpand", "PushButtonExpLorn", "PushButtonExpBGM", "PushButtonExpRFM",
                                      "PushButtonExpBridg"};
}  // namespace

void WindowMapData::Layout() {
  auto a = ui::WindowAttributes::resizableDocument("Changing CC2-Map###-Data & CC3-*.txt-Files", 608, 578);
  a.menuBar = true;
  applyAttributes(a);
}

void WindowMapData::Event_Open() {
  // Translation starts off (UseTranslation 0) with no table name or size each time the window
  // opens.
  state_.UseTranslation = 0;
  state_.TranslationTableName.clear();
  state_.TranslationTableSize = 0;

  auto* height = popup("PopupMenuNewHeightValue");
  height->deleteAllRows();
  // Row i is height i, so the selected row is the value itself.
  for (int i = 0; i <= 255; ++i) {
    std::string row = decimal(i);
    if (i == 0) row += " - not recommended";
    if (i == 10) row += " - recommended CC2 minimum";
    if (i == 40) row += " - recommended CC2 maximum";
    height->addRow(row);
  }
  // Preselects height 10, the row marked as the recommended minimum.
  height->setSelectedRow(10);

  for (const char* name : {"ComboBoxJoinTop", "ComboBoxJoinLeft"}) {
    auto* offsets = combo(name);
    offsets->deleteAllRows();
    // Offsets 0 to 254, where row index equals offset.
    for (int i = 0; i <= 254; ++i) offsets->addRow(decimal(i));
    offsets->setSelectedRow(0);
  }
}

void WindowMapData::PopupMenuTranslation_Open() {
  // Leaves UseTranslation alone: only the name and size are cleared.
  state_.TranslationTableName.clear();
  state_.TranslationTableSize = 0;
}

// ---------------------------------------------------------------------------------------------
// The map data file check, shared by the Convert/Shrink, Expand and Rotate pages.

namespace {
// A folder chosen where a file is wanted is named, not ignored in silence.
bool refusedFolder(const FileItem& item, const OwnedDialogs& dialogs) {
  // Files return false so the caller goes on; a folder gets a message and returns true so the
  // caller stops.
  if (!item.isFolder()) return false;
  dialogs.message(cannotReadMessage(item, FileProblem::Folder));
  return true;
}
}  // namespace

std::optional<MapFileCheck> WindowMapData::RunMapDataFileCheck(const CheckLabels& labels) {
  FileRequest request;
  request.title = labels.title;
  request.prompt = labels.prompt;
  request.actionCaption = "Select";
  request.filter = "special/any";
  auto item = dialogs().openFile(request);
  // A cancelled dialog or a chosen folder returns before state_ is touched, so each caller's
  // earlier reset stands.
  if (!item || refusedFolder(*item, dialogs())) return std::nullopt;

  // Set before the check and overwritten at once by its verdict, so the final value is
  // check.valid.
  state_.ValidFileSelected = true;
  state_.InputFileName = item->absolutePath();
  auto* fileLabel = text(labels.fileLabel);
  fileLabel->setVisible(true);
  fileLabel->setText(state_.InputFileName);
  if (labels.blackFileLabel) fileLabel->setTextColor(kBlack);

  MapFileCheck check = CheckMapDataFile(*item);
  // maxx and maxy are stored even when the check fails; callers test valid before using them.
  state_.maxx = check.maxx;
  state_.maxy = check.maxy;
  state_.ValidFileSelected = check.valid;
  auto* status = text(labels.statusLabel);
  status->setVisible(true);
  status->setText(check.status);
  return check;
}

void WindowMapData::PushButton1_Action() {
  // Reset first, so a cancelled dialog leaves the page with no valid file and every later control
  // hidden.
  state_.ValidFileSelected = false;
  for (const char* name : {"StaticTextErrorMsg", "StaticTextSelectedFile"}) {
    text(name)->setText("");
    text(name)->setVisible(false);
  }
  for (const char* name : kKeptRectangleLabels) find(name)->setVisible(false);
  for (const char* name : kEdgeLists) find(name)->setVisible(false);
  for (const char* name : kDeployControls) find(name)->setVisible(false);
  for (const char* name : kDeployLists) find(name)->setVisible(false);
  for (const char* name : kLaterLabels) find(name)->setVisible(false);
  find("StaticTextShrinkResult")->setVisible(false);
  for (const char* name : kActionButtons) {
    // Hidden and disabled, so a later valid check must enable them one by one.
    find(name)->setVisible(false);
    find(name)->setEnabled(false);
  }

  auto check = RunMapDataFileCheck({"Select Map###-File for Shrinking",
                                    "select a CC-Map-Data file named 'Map###' for shrinking the map's dimensions.",
                                    "StaticTextSelectedFile", "StaticTextErrorMsg", true});
  // On cancel, folder or failed check the page stays hidden; a failed check still shows its status
  // text.
  if (!check || !check->valid) return;

  for (const char* name : kKeptRectangleLabels) find(name)->setVisible(true);
  for (const char* name : kEdgeLists) {
    find(name)->setVisible(true);
    // Cleared before FillKeptRectangleLists adds rows, or a second check would append to the first
    // map's rows.
    popup(name)->deleteAllRows();
  }
  for (const char* name : kDeployControls) find(name)->setVisible(true);
  for (const char* name : kDeployLists) {
    find(name)->setVisible(true);
    popup(name)->deleteAllRows();
  }
  for (const char* name : kLaterLabels) find(name)->setVisible(true);
  for (const char* name : kActionButtons) find(name)->setVisible(true);
  FillKeptRectangleLists();

  for (const char* name : {"PushButton4", "PushButton5", "PushButton6", "PushButton8", "PushButton9", "PushButton13"})
    find(name)->setEnabled(true);
  // Format 2 enables one set of file buttons and any other format the other set.
  const bool cc2 = check->format == 2;
  for (const char* name : {"PushButton7", "PushButtonShrinkScenario", "PushButtonScenarioConvert2to6"})
    find(name)->setEnabled(cc2);
  for (const char* name : {"PushButtonShrinkBTD", "PushButtonScenarioConvert3to2", "PushButtonScenarioConvert4to2"})
    find(name)->setEnabled(!cc2);
}

void WindowMapData::FillKeptRectangleLists() {
  auto fillEdges = [&](const char* nearList, const char* farList, int32_t tiles) {
    // Rows 1 to tiles; the near list selects tile 1 and the far list the last tile, so the first
    // rectangle is the whole map: maxx 90 gives Right row 89, tile 90.
    for (int32_t i = 1; i <= tiles; ++i) {
      popup(nearList)->addRow(decimal(i));
      popup(farList)->addRow(decimal(i));
    }
    popup(farList)->setSelectedRow(tiles - 1);
    popup(nearList)->setSelectedRow(0);
  };
  fillEdges("PopupMenuLeft", "PopupMenuRight", state_.maxx);
  fillEdges("PopupMenuTop", "PopupMenuBottom", state_.maxy);
  // Whole deployment tiles (3 x 3 elevation tiles) that fit into the map.
  auto fillDeploy = [&](const char* list, int32_t tiles) {
    // Rounds down: 91 tiles give 30 deployment rows, the last selected.
    int32_t count = tiles / 3;
    for (int32_t i = 1; i <= count; ++i) popup(list)->addRow(decimal(i));
    popup(list)->setSelectedRow(count - 1);
  };
  fillDeploy("PopupMenuDeployX", state_.maxx);
  fillDeploy("PopupMenuDeployY", state_.maxy);
}

// ---------------------------------------------------------------------------------------------
// The kept rectangle: an edge never passes the opposite edge, and the deployment lists offer the
// current width and height in whole deployment tiles.

void WindowMapData::EdgeChanged(const char* nearList, const char* farList, const char* deployList, bool nearMoved) {
  int nearRow = popup(nearList)->selectedRow();
  int farRow = popup(farList)->selectedRow();
  // An edge crossing its opposite, e.g. Left row 50 with Right row 40 after Left moved, sets Left
  // back to 40, a rectangle 1 tile wide.
  if (farRow < nearRow) {
    // The list the user just changed gives way.
    if (nearMoved) nearRow = farRow;
    else farRow = nearRow;
    popup(nearMoved ? nearList : farList)->setSelectedRow(nearMoved ? nearRow : farRow);
  }
  auto* deploy = popup(deployList);
  deploy->deleteAllRows();
  // Width in tiles; k rounds up to whole deployment tiles: width 10 gives k 4, width 9 gives 3,
  // and the list is rebuilt with the last row selected.
  const int width = farRow - nearRow + 1;
  const int k = (width + 2) / 3;
  for (int i = 1; i <= k; ++i) deploy->addRow(decimal(i));
  deploy->setSelectedRow(k - 1);
}

void WindowMapData::DeployChanged(const char* deployList, const char* nearList, const char* farList) {
  const int n = popup(deployList)->selectedRow() + 1;
  // n deployment tiles set the far edge 3n-1 rows past the near one: near row 0 and n 2 give row
  // 5, tiles 1 to 6.
  const int row = popup(nearList)->selectedRow() + 3 * n - 1;
  // A choice reaching past the map's edge keeps the rectangle inside the map: the last row.
  auto* far = popup(farList);
  far->setSelectedRow(std::min(row, far->rowCount() - 1));
}

// Left and Top are the near lists, so their handlers pass nearMoved true; Right and Bottom pass
// false.
void WindowMapData::PopupMenuLeft_Change() { EdgeChanged("PopupMenuLeft", "PopupMenuRight", "PopupMenuDeployX", true); }
void WindowMapData::PopupMenuRight_Change() {
  EdgeChanged("PopupMenuLeft", "PopupMenuRight", "PopupMenuDeployX", false);
}
void WindowMapData::PopupMenuTop_Change() { EdgeChanged("PopupMenuTop", "PopupMenuBottom", "PopupMenuDeployY", true); }
void WindowMapData::PopupMenuBottom_Change() {
  EdgeChanged("PopupMenuTop", "PopupMenuBottom", "PopupMenuDeployY", false);
}
void WindowMapData::PopupMenuDeployX_Change() { DeployChanged("PopupMenuDeployX", "PopupMenuLeft", "PopupMenuRight"); }
void WindowMapData::PopupMenuDeployY_Change() { DeployChanged("PopupMenuDeployY", "PopupMenuTop", "PopupMenuBottom"); }

// ---------------------------------------------------------------------------------------------
// Expand page.

void WindowMapData::PushButtonExpSelect_Action() {
  // Everything on the page is reset and disabled before the dialog, so a cancel leaves nothing
  // usable.
  state_.ValidFileSelected = false;
  for (const char* name : kExpandMargins) find(name)->setEnabled(false);
  for (const char* name : kExpandButtons) find(name)->setEnabled(false);
  for (const char* name : {"StaticTextExpandFile", "StaticTextExpandDimensions", "StaticTextExpandNewDimensions",
                           "StaticTextExpandErrorMsg"})
    text(name)->setText("");

  auto check = RunMapDataFileCheck({"Select Map###-File for Expanding",
                                    "select a CC-Map-Data file named 'Map###' or '*.txt' for expanding the map.",
                                    "StaticTextExpandFile", "StaticTextExpandErrorMsg", true});
  if (!check || !check->valid) return;

  // Emptied before refilling, or rows from an earlier check would stack.
  for (const char* name : kExpandMargins) combo(name)->deleteAllRows();
  for (const char* name : {"ComboBoxExpTop", "ComboBoxExpBot", "ComboBoxExpLeft", "ComboBoxExpRight",
                           "PushButtonExpand", "PushButtonExpLorn", "PushButtonExpBGM", "PushButtonExpRFM"}) {
    find(name)->setVisible(true);
    find(name)->setEnabled(true);
  }
  // The bridge button appears only for format 2; otherwise it keeps its earlier state.
  if (check->format == 2) {
    find("PushButtonExpBridg")->setEnabled(true);
    find("PushButtonExpBridg")->setVisible(true);
  }
  // Row i is margin i, matching kMaxExpandMargin as the highest value.
  for (int i = 0; i <= 255; ++i)
    for (const char* name : kExpandMargins) combo(name)->addRow(decimal(i));
  // Each selection runs the box's text-changed handler, and so the new size, at once.
  for (const char* name : kExpandMargins) combo(name)->setSelectedRow(0);
  auto* size = text("StaticTextExpandDimensions");
  size->setVisible(true);
  size->setText("actual map size (in elevation tiles):     width=" + decimal(state_.maxx) +
                "     height=" + decimal(state_.maxy));
  text("StaticTextExpandNewDimensions")->setVisible(true);
}

void WindowMapData::CheckExpandingValues() {
  const Margins m = ExpandMargins();
  // Summed in 64 bits so the new size never overflows, whatever the margins. Example: maxx 100
  // with margins 1 and 1 gives 102, a multiple of 3.
  const int64_t width = int64_t{state_.maxx} + m.left + m.right;
  const int64_t height = int64_t{state_.maxy} + m.top + m.bottom;
  std::string size = "new map size (in elevation tiles):     width=" + decimal(width) + "     height=" + decimal(height);
  const bool whole = width % 3 == 0 && height % 3 == 0;
  if (!whole) size += "   WARNING: total number of tiles in each direction must be a multiple of 3!";
  text("StaticTextExpandNewDimensions")->setText(size);
  // PushButtonExpLorn is not in this list, so it stays enabled when the size is not a multiple of
  // 3.
  for (const char* name : {"PushButtonExpand", "PushButtonExpBGM", "PushButtonExpRFM", "PushButtonExpBridg"})
    find(name)->setEnabled(whole);
}

void WindowMapData::PushButtonExpLorn_Action() {
  if (!state_.ValidFileSelected) return;
  auto centre = [&](int32_t tiles, const char* nearBox, const char* farBox) {
    // Pads each side to 120 tiles; a side already 120 or more keeps its margins.
    if (tiles >= 120) return;
    const int32_t d = 120 - tiles;
    combo(nearBox)->setText(decimal(d / 2));
    // The far margin is the rest after the near box's value as read back: maxx 95 gives d 25, left
    // 12 and right 13.
    combo(farBox)->setText(decimal(d - leadingInt32(combo(nearBox)->text())));
  };
  centre(state_.maxx, "ComboBoxExpLeft", "ComboBoxExpRight");
  centre(state_.maxy, "ComboBoxExpTop", "ComboBoxExpBot");
}

// ---------------------------------------------------------------------------------------------
// Rotate page.

void WindowMapData::PushButtonRotateData_Action() {
  state_.ValidFileSelected = false;
  // The Rotate page passes false, so its file label keeps its colour.
  for (const char* name : {"StaticTextRotateFile", "StaticTextRotateDimensions", "StaticTextRotateErrorMsg"})
    text(name)->setText("");
  auto check = RunMapDataFileCheck({"Select Map###-File for Rotating",
                                    "select a CC-Map-Data file named 'Map###' or '*.txt' for rotating and flipping it.",
                                    "StaticTextRotateFile", "StaticTextRotateErrorMsg", false});
  if (check && check->valid) {
    auto* size = text("StaticTextRotateDimensions");
    size->setVisible(true);
    size->setText("original map size (in elevation tiles):     width=" + decimal(state_.maxx) +
                  "     height=" + decimal(state_.maxy));
  }
  // On every path: the engine itself refuses when no valid file is selected.
  DataRotateAndFlip();
}

// ---------------------------------------------------------------------------------------------
// Convert/Shrink and Single Actions.

std::optional<int32_t> WindowMapData::OutputFormatCode() const {
  // Rows 0 to 3 give -1, 2, 3, 3; no row or any other row gives nothing, and the callers then
  // start no engine.
  switch (popup("PopupMenuOutputFormat")->selectedRow()) {
    case 0: return -1;
    case 1: return 2;
    case 2:
    case 3: return 3;
    default: return std::nullopt;
  }
}

void WindowMapData::StoreKeptRectangle() {
  // Rows are 0-based, so adding 1 gives the 1-based tile edge.
  state_.x1 = popup("PopupMenuLeft")->selectedRow() + 1;
  state_.x2 = popup("PopupMenuRight")->selectedRow() + 1;
  state_.y1 = popup("PopupMenuTop")->selectedRow() + 1;
  state_.y2 = popup("PopupMenuBottom")->selectedRow() + 1;
}

std::array<int32_t, 4> WindowMapData::KeptPixels() const {
  // 40 pixels per tile, bounds inclusive: x1 1 and x2 30 give pixels 0 to 1199.
  return {(state_.x1 - 1) * 40, state_.x2 * 40 - 1, (state_.y1 - 1) * 40, state_.y2 * 40 - 1};
}

void WindowMapData::PushButton4_Action() {
  // Of the rectangle handlers shown, only this one refuses without a valid file; 5, 8 and 9 hand
  // that case to their engines.
  if (!state_.ValidFileSelected) {
    dialogs().message("please select valid file for input.");
    return;
  }
  StoreKeptRectangle();
  if (auto out = OutputFormatCode()) {
    auto [l, r, t, b] = KeptPixels();
    DataConvertShrink(-1, *out, l, r, t, b);
  }
}

void WindowMapData::PushButton5_Action() {
  StoreKeptRectangle();
  if (auto out = OutputFormatCode()) {
    auto [l, r, t, b] = KeptPixels();
    BGMapConvertShrink(-1, *out, l, r, t, b);
  }
}

void WindowMapData::PushButton8_Action() {
  StoreKeptRectangle();
  if (auto out = OutputFormatCode()) {
    auto [l, r, t, b] = KeptPixels();
    // The mini map's size differs between the forms; "same as input" asks for the CC2 size.
    MMMapOVMapGenerateFromBGMap("MM", -1, *out, l, r, t, b, *out == 3 ? 158 : 138);
  }
}

void WindowMapData::PushButton9_Action() {
  StoreKeptRectangle();
  if (auto out = OutputFormatCode()) {
    auto [l, r, t, b] = KeptPixels();
    // The overview map's target is 716 whatever the output format.
    MMMapOVMapGenerateFromBGMap("OV", -1, *out, l, r, t, b, 716);
  }
}

// The Single Actions buttons pass -1 for all four edges and fixed formats instead of the kept
// rectangle; their mini map targets match PushButton8: 138 for output 2, 158 for output 3.
void WindowMapData::PushButton20_Action() { BGMapConvertShrink(3, 2, -1, -1, -1, -1); }
void WindowMapData::PushButton22_Action() { MMMapOVMapGenerateFromBGMap("OV", -1, 2, -1, -1, -1, -1, 716); }
void WindowMapData::PushButton23_Action() { MMMapOVMapGenerateFromBGMap("MM", -1, 2, -1, -1, -1, -1, 138); }
void WindowMapData::PushButton24_Action() { MMMapOVMapGenerateFromBGMap("OV", -1, 3, -1, -1, -1, -1, 716); }
void WindowMapData::PushButton25_Action() { MMMapOVMapGenerateFromBGMap("MM", -1, 3, -1, -1, -1, -1, 158); }

void WindowMapData::PopupMenuOutputFormat_Change() {
  // Without a valid file the buttons stay as the check left them.
  if (!state_.ValidFileSelected) return;
  // Which of the file-form buttons suit the chosen output; "same as input" changes nothing.
  struct Row {
    bool bridge, scenario, btd, from3, from4, to6;
  };
  std::optional<Row> row;
  switch (popup("PopupMenuOutputFormat")->selectedRow()) {
    case 1: row = Row{true, true, false, true, true, false}; break;
    // This row turns all six file buttons off.
    case 2: row = Row{false, false, false, false, false, false}; break;
    case 3: row = Row{false, false, true, false, false, true}; break;
    default: return;
  }
  find("PushButton7")->setEnabled(row->bridge);
  find("PushButtonShrinkScenario")->setEnabled(row->scenario);
  find("PushButtonShrinkBTD")->setEnabled(row->btd);
  find("PushButtonScenarioConvert3to2")->setEnabled(row->from3);
  find("PushButtonScenarioConvert4to2")->setEnabled(row->from4);
  find("PushButtonScenarioConvert2to6")->setEnabled(row->to6);
}

void WindowMapData::PushButtonHelpRoof_Action() { openToolWindow<WindowHelpRoofConvert>(); }

// ---------------------------------------------------------------------------------------------
// The element translation table: loading switches translation on, "<none>" off without unloading.

void WindowMapData::LoadTranslationTable() {
  FileRequest request;
  request.title = "Select external Translation Table";
  request.prompt = "select a CC-Elements translation table (for example CC3 to CC2).";
  request.actionCaption = "Open";
  request.filter = "special/any";
  auto* list = popup("PopupMenuTranslation");
  // "<select external table>" is an action, not a table: a load that ends without a table in use
  // leaves the list on what is in use (the table loaded before, or "<none>"), never on that row.
  auto showInUse = [&] { list->setSelectedRow(state_.UseTranslation == 2 ? list->rowCount() - 1 : 0); };
  auto item = dialogs().openFile(request);
  // Whether cancelled or refused as a folder, the drop-down returns to the table in use.
  if (!item || refusedFolder(*item, dialogs())) return showInUse();
  // The table file is read whole before anything changes: one that is no text from some line on or
  // ends early is refused, and the table loaded before stays, in use where it was.
  ui::WindowContext ctx(this);
  const TableLoad load = loadTranslationTable(ctx, state_, &*item);
  // A refused table changes nothing: the earlier table and its row stay in use.
  if (load == TableLoad::Refused) return showInUse();
  if (list->rowCount() > 2) list->removeRow(list->rowCount() - 1);
  // Translation is off until a loaded table's row exists again.
  state_.UseTranslation = 0;
  if (load != TableLoad::Loaded) {
    // The table loaded before is gone from the drop-down: the page shows no table either, as the
    // window first did, rather than the rows and name of one that no longer translates anything.
    auto* grid = control<ui::ListBox>("TranslationListBox");
    grid->deleteAllRows();
    for (int c = 0; c < grid->columnCount(); ++c) grid->setHeading(c, "");
    control<ui::EditField>("EditFieldTranslationTable")->setText("");
    state_.TranslationTableName.clear();
    state_.TranslationTableSize = 0;
    return showInUse();
  }
  list->addRow(state_.TranslationTableName);
  // The new row's index is 2, the value showInUse reads as "a table in use".
  state_.UseTranslation = list->rowCount() - 1;
  showInUse();
  control<ui::EditField>("EditFieldTranslationTable")->setText(state_.TranslationTableName);
}

void WindowMapData::PopupMenuTranslation_Change() {
  auto* list = popup("PopupMenuTranslation");
  // Row 0 turns translation off, row 1 starts a load, and any later row is the loaded table, whose
  // index becomes UseTranslation.
  switch (list->selectedRow()) {
    case 0: state_.UseTranslation = 0; break;
    case 1: LoadTranslationTable(); break;
    default: state_.UseTranslation = list->rowCount() - 1; break;
  }
}

void WindowMapData::PushButtonOpen_Action() { LoadTranslationTable(); }

void WindowMapData::PushButtonSave_Action() { SaveTranslationTable(); }

// ---------------------------------------------------------------------------------------------
// The engines: each runs with this window's controls as its context.

void WindowMapData::DataConvertShrink(int32_t inFormat, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                                      int32_t bottom) {
  // Each engine call builds a new WindowContext on this window; the data and translation engines
  // are also given state_.
  ui::WindowContext ctx(this);
  wendrake::DataConvertShrink(ctx, state_, inFormat, outFormat, left, right, top, bottom);
}

void WindowMapData::BGMapConvertShrink(int32_t inKind, int32_t outFormat, int32_t left, int32_t right, int32_t top,
                                       int32_t bottom) {
  ui::WindowContext ctx(this);
  wendrake::BGMapConvertShrink(ctx, inKind, outFormat, left, right, top, bottom);
}

void WindowMapData::MMMapOVMapGenerateFromBGMap(const std::string& kind, int32_t inKind, int32_t outFormat,
                                                int32_t left, int32_t right, int32_t top, int32_t bottom,
                                                int32_t target) {
  ui::WindowContext ctx(this);
  wendrake::MMMapOVMapGenerateFromBGMap(ctx, kind, inKind, outFormat, left, right, top, bottom, target);
}

bool WindowMapData::ReadTranslationTable(const FileItem* f) {
  ui::WindowContext ctx(this);
  // Returns the engine's result unchanged.
  return wendrake::ReadTranslationTable(ctx, state_, f);
}

void WindowMapData::SaveTranslationTable() {
  ui::WindowContext ctx(this);
  wendrake::SaveTranslationTable(ctx, state_);
}

}  // namespace wendrake
