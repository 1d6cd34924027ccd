// The map window's 139 controls, created once with the window: names, kinds, places, captions,
// initial states and list rows, with each handled event bound right after its control exists.
#include "mapwindow/windowmapdata.h"

#include <map>

namespace wendrake {

namespace {
using ui::Rect;

const QColor kRed(237, 24, 30);
const QColor kBlue(24, 34, 205);
const QColor kDarkGreen(24, 96, 90);
}  // namespace

// Adds the tab panel with its six captions before anything else, then the three helpers fill its
// pages. Each control below passes a page number with it: 1 for the first caption, Convert/Shrink,
// up to 6 for the last, Join.
void WindowMapData::CreateControls() {
  add<ui::TabPanel>("TabPanel1", Rect{4, 5, 599, 562},
                    std::vector<std::string>{"Convert/Shrink", "Conversion Table", "Single Actions", "Expand",
                                             "Rotate", "Join"});
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
}

// Builds page 1 as numbered bands from top to bottom. The local helpers all share the page number
// p and return the new control, so a caller can style it further, as with the font or alignment
// calls below.
void WindowMapData::_CreateControls0() {
  // Page number captured by every helper below. It is const here because page 1 is the only page
  // this method builds.
  const int p = 1;
  // Rects read as left, top, width and height. Captions are single-line unless multiline is
  // passed, and every caption below whose text holds a \r line break passes true.
  auto label = [&](const char* name, Rect r, const char* t, bool multiline = false) {
    return add<ui::StaticText>(name, p, r, t, multiline);
  };
  // Each step numeral starts 4 pixels above the caption beside it: band 1 has the numeral at 30
  // and the caption at 34, and band 2 has 86 against 90.
  auto numeral = [&](const char* name, int top, const char* t) {
    // 40 pixels of the built-in serif face are wider than the numeral's 40-pixel column and would
    // run into the text beside it; 37 is the nearest size that fits.
    label(name, Rect{8, top, 40, 46}, t)->setFont({37, true, true, "Times"});
  };
  // The helper itself captures by reference and is used only while this method runs. The stored
  // action copies this and the member pointer instead, so it still works after the method returns.
  // A null handler leaves the button without an action.
  auto pushButton = [&](const char* name, Rect r, const char* caption, void (WindowMapData::*handler)(),
                        bool enabled) {
    auto* b = add<ui::PushButton>(name, p, r, caption);
    b->setEnabled(enabled);
    if (handler) b->onAction = [this, handler] { (this->*handler)(); };
    return b;
  };
  // Creates an empty popup list and binds its change event to handler. Passing nullptr leaves the
  // list without a change event, as the input format list below shows.
  auto list = [&](const char* name, Rect r, void (WindowMapData::*handler)()) {
    auto* l = add<ui::PopupMenu>(name, p, r);
    if (handler) l->onChange = [this, handler] { (this->*handler)(); };
    return l;
  };
  // Right-aligns a caption so its text ends against the list to its right. For example, "left ="
  // spans 112 to 156 and ends two pixels before PopupMenuLeft starts at 158.
  auto right = [](ui::StaticText* t) { t->setAlignment(Qt::AlignRight); };

  // Band 1: translation table, input and output format.
  numeral("StaticTextStep1", 30, "1:");
  label("StaticTextTop1", Rect{48, 34, 226, 16}, "Select Terrain-Elements Translation Table...");
  auto* translation =
      list("PopupMenuTranslation", Rect{48, 52, 222, 24}, &WindowMapData::PopupMenuTranslation_Change);
  translation->addRow("<none>");
  translation->addRow("<select external table>");
  translation->setSelectedRow(0);
  // Runs only once the two fixed rows exist and row 0 is selected, so it starts from that list and
  // that selection.
  PopupMenuTranslation_Open();
  label("StaticTextTop2", Rect{282, 34, 110, 16}, "Input file format...");
  // Gets no change event and holds only the autodetect row, which is selected as row 0.
  auto* input = list("PopupMenuInputFormat", Rect{282, 52, 110, 24}, nullptr);
  input->addRow("autodetect");
  input->setSelectedRow(0);
  label("StaticTextTop3", Rect{402, 34, 196, 16}, "Output file format...");
  auto* output = list("PopupMenuOutputFormat", Rect{402, 52, 196, 24}, &WindowMapData::PopupMenuOutputFormat_Change);
  // Row 0, "same as input", is the one selected below. Rows 1 to 3 name the output game formats.
  for (const char* row : {"same as input", "CloseCombat 2", "CC3/CC4/CC5/CCM/RtB/CoI/CCMT", "CC:WaR/CC:TLD or newer"})
    output->addRow(row);
  output->setSelectedRow(0);
  output->setFont({10});  // the nearest size at which its longest row fits
  // Spans the full 592-pixel width. The separators of bands 2 to 4 stop at 376, which keeps the
  // right column from x 391 free for the status texts.
  add<ui::Separator>("Separator1", p, Rect{8, 82, 592, 4});

  // Band 2: the map data file.
  numeral("StaticTextStep2", 86, "2:");
  label("StaticText1", Rect{48, 90, 238, 30},
        "next step: select map-data file for input...\r    (Map###  (CC2)   or   *.txt  (CC3))", true);
  // Besides Roof Help, this is the only button on the page created enabled. Every other pushButton
  // call here passes false.
  pushButton("PushButton1", Rect{290, 94, 92, 22}, "Select file...", &WindowMapData::PushButton1_Action, true);
  add<ui::Separator>("Separator2", p, Rect{8, 128, 376, 4});

  // Band 3: the kept rectangle's edges.
  numeral("StaticText12", 132, "3:");
  label("StaticText2", Rect{48, 136, 336, 30},
        "third step: change the original dimensions...\r"
        "              (counted in elevation tiles (40x40 pixels each))",
        true);
  label("StaticTextHorizontal", Rect{48, 173, 62, 16}, "horizontal:");
  right(label("StaticTextLeft", Rect{112, 173, 44, 16}, "left ="));
  // The four edge lists are created empty. This method adds no rows to them, and each list has its
  // own change handler.
  list("PopupMenuLeft", Rect{158, 170, 72, 22}, &WindowMapData::PopupMenuLeft_Change);
  right(label("StaticTextRight", Rect{232, 173, 50, 16}, "right ="));
  list("PopupMenuRight", Rect{284, 170, 72, 22}, &WindowMapData::PopupMenuRight_Change);
  label("StaticTextVertical", Rect{48, 199, 62, 16}, "vertical:");
  right(label("StaticTextTop", Rect{112, 199, 44, 16}, "top ="));
  list("PopupMenuTop", Rect{158, 196, 72, 22}, &WindowMapData::PopupMenuTop_Change);
  right(label("StaticTextBottom", Rect{232, 199, 50, 16}, "bottom ="));
  list("PopupMenuBottom", Rect{284, 196, 72, 22}, &WindowMapData::PopupMenuBottom_Change);
  add<ui::Separator>("Separator3", p, Rect{8, 224, 376, 4});

  // Band 4: the kept rectangle in deployment tiles.
  numeral("StaticText13", 228, "4:");
  // The three-line caption gets a 44-pixel height, while the two-line captions in bands 2 and 3
  // get 30.
  label("StaticText3", Rect{48, 232, 336, 44},
        "now adjust to number of deployment tiles...\r"
        "(counted in (mega-) deployment tiles (120x120 pixels each))\r"
        "          ...trying not to change the upper left corner (step 3)",
        true);
  right(label("StaticTextHorizDeploy", Rect{48, 283, 70, 16}, "horizontal:"));
  // Same pattern as the edge lists: created empty, with a handler for each axis.
  list("PopupMenuDeployX", Rect{122, 280, 62, 22}, &WindowMapData::PopupMenuDeployX_Change);
  right(label("StaticTextVertiDeploy", Rect{190, 283, 60, 16}, "vertical:"));
  list("PopupMenuDeployY", Rect{254, 280, 62, 22}, &WindowMapData::PopupMenuDeployY_Change);
  label("StaticTextCC2Warning", Rect{48, 308, 336, 16}, "Remember: CC2 maximum is 19x19 deployment tiles!");
  add<ui::Separator>("Separator4", p, Rect{8, 336, 376, 4});

  // Band 5: the map data file's own conversion.
  label("StaticText4", Rect{12, 351, 196, 16}, "Fifth step: shrink this data file...");
  // Both shrink buttons start disabled, but their handlers are bound anyway, so enabling a button
  // is enough to make it act.
  pushButton("PushButton4", Rect{212, 347, 80, 22}, "Shrink...", &WindowMapData::PushButton4_Action, false);
  pushButton("PushButton13", Rect{296, 347, 88, 22}, "Shrink LOS...", &WindowMapData::PushButton13_Action, false);
  // The bar is created hidden, and nothing in this method shows it.
  auto* progress = add<ui::ProgressBar>("ProgressBarShrink", p, Rect{12, 385, 369, 12});
  progress->setVisible(false);
  // Unlike the separators above, this one runs full width, because band 6 also uses the right
  // column for the scenario conversion buttons at x 392.
  add<ui::Separator>("Separator5", p, Rect{8, 404, 592, 4});

  // Band 6: further files of the same map, and the scenario conversions at the right edge.
  label("StaticText5", Rect{12, 410, 200, 30}, "optional: shrinking the background graphics file to the same size...",
        true);
  pushButton("PushButton5", Rect{215, 413, 62, 22}, "BGMap...", &WindowMapData::PushButton5_Action, false);
  pushButton("PushButton8", Rect{281, 413, 64, 22}, "MMMap...", &WindowMapData::PushButton8_Action, false);
  pushButton("PushButton9", Rect{349, 413, 62, 22}, "OVMap...", &WindowMapData::PushButton9_Action, false);
  label("StaticText6", Rect{12, 442, 200, 30}, "and more: correcting the roof file coordinates as well ...", true);
  pushButton("PushButton6", Rect{215, 445, 62, 22}, "Roof...", &WindowMapData::PushButton6_Action, false);
  pushButton("PushButtonHelpRoof", Rect{281, 445, 92, 22}, "Roof Help...", &WindowMapData::PushButtonHelpRoof_Action,
             true);
  label("StaticText7", Rect{12, 474, 200, 30}, "and a CC2-special: correcting the bridge file coordinates, too ...",
        true);
  pushButton("PushButton7", Rect{215, 477, 62, 22}, "Bridg...", &WindowMapData::PushButton7_Action, false);
  // The three scenario conversion buttons sit at x 392, each on the line of the band row it
  // shares: tops 477, 509 and 541.
  pushButton("PushButtonScenarioConvert3to2", Rect{392, 477, 206, 22}, "CC3-Scen -> CC2-Scenario...",
             &WindowMapData::PushButtonScenarioConvert3to2_Action, false);
  label("StaticText10", Rect{12, 506, 200, 30}, "more CC2-special: correcting scenario file coordinates, too ...", true);
  pushButton("PushButtonShrinkScenario", Rect{215, 509, 82, 22}, "Scenario...",
             &WindowMapData::PushButtonShrinkScenario_Action, false);
  // Placed between the scenario shrink button, which ends at 297, and the conversion button
  // starting at 392.
  label("StaticText11", Rect{360, 512, 30, 16}, "or...");
  pushButton("PushButtonScenarioConvert4to2", Rect{392, 509, 206, 22}, "CC4/CC5-BTD -> CC2-Scenario...",
             &WindowMapData::PushButtonScenarioConvert4to2_Action, false);
  label("StaticText33", Rect{12, 538, 200, 30}, "a CC:WaR/TLD-special: correcting BTD file coordinates, too ...", true);
  pushButton("PushButtonShrinkBTD", Rect{215, 541, 92, 22}, "WaR/TLD BTD", &WindowMapData::PushButtonShrinkBTD_Action,
             false);
  pushButton("PushButtonScenarioConvert2to6", Rect{392, 541, 206, 22}, "CC2-Scenario -> WaR/TLD-BTD...",
             &WindowMapData::PushButtonScenarioConvert2to6_Action, false);

  // The right column of bands 2 to 4; the error text is created later and covers the file text.
  auto* selected = label("StaticTextSelectedFile", Rect{391, 104, 185, 121},
                         "Map-Shrinking/-Converting is possible for all CloseCombat versions CC2 .. CC5/CCM/RtB!", true);
  // Starts visible with a general notice in red at size 11. The blue error text made next lies
  // over its lower part from y 164.
  selected->setFont({11});
  selected->setTextColor(kRed);
  selected->makeStatusText();
  for (const char* name : {"StaticTextErrorMsg", "StaticTextShrinkResult"}) {
    // The two status texts differ only in their boxes. The name test gives the error text the
    // 144-high box at y 164 and the result text the 40-high box at y 303.
    Rect r = std::string(name) == "StaticTextErrorMsg" ? Rect{401, 164, 170, 144} : Rect{401, 303, 170, 40};
    auto* t = label(name, r, "", true);
    // Both texts start empty, blue and hidden.
    t->setTextColor(kBlue);
    t->setVisible(false);
    // Each run appends to the error text, and a map's records behind its "#" lengthen the result:
    // both scroll, and the file text and the error text end where the text below them begins.
    t->makeStatusText();
  }
}

// Builds page 2, the translation table editor, with a literal page number, and then page 3, the
// single actions, through p.
void WindowMapData::_CreateControls1() {
  // Page 2: the element translation table.
  auto* heading = add<ui::StaticText>(
      "StaticText19", 2, Rect{16, 36, 580, 18},
      "Editing the Elements-Conversion Tables used by the \"Convert/Shrink\" Section:", false);
  heading->setFont({12});
  add<ui::ListBox>("TranslationListBox", 2, Rect{16, 60, 580, 432}, 4);
  add<ui::StaticText>("StaticTextTranslationTable", 2, Rect{16, 506, 172, 16}, "Name of this Translation-Table:", false);
  add<ui::EditField>("EditFieldTranslationTable", 2, Rect{190, 502, 204, 22}, "");
  // The action is bound on the returned pointer in the same statement, so the button never exists
  // without it.
  add<ui::PushButton>("PushButtonOpen", 2, Rect{402, 502, 90, 22}, "Open...")->onAction = [this] {
    PushButtonOpen_Action();
  };
  add<ui::PushButton>("PushButtonSave", 2, Rect{500, 502, 96, 22}, "Save As...")->onAction = [this] {
    PushButtonSave_Action();
  };

  // Page 3: whole-file actions in the left column.
  const int p = 3;
  // One caption followed by its buttons. label is the caption control's name, text is its words,
  // and each pair holds a button's name and caption.
  struct Group {
    const char* label;
    const char* text;
    std::vector<std::pair<const char*, const char*>> buttons;
  };
  using Handler = void (WindowMapData::*)();
  // The loop looks these up by button name, and a name missing here would give a button with no
  // action. Each of the nine button names in groups has an entry.
  const std::map<std::string, Handler> handlers = {
      {"PushButton20", &WindowMapData::PushButton20_Action}, {"PushButton22", &WindowMapData::PushButton22_Action},
      {"PushButton23", &WindowMapData::PushButton23_Action}, {"PushButton24", &WindowMapData::PushButton24_Action},
      {"PushButton25", &WindowMapData::PushButton25_Action},
      {"PushButton26", &WindowMapData::PushButton26_Action},
      {"PushButton21", &WindowMapData::PushButton21_Action},
      {"PushButtonGnerateEmptyRoof", &WindowMapData::PushButtonGnerateEmptyRoof_Action},
      {"PushButtonGeneratePlain", &WindowMapData::PushButtonGeneratePlain_Action},
  };
  // Listed in display order. The loop stacks the groups downward, so their positions follow from
  // this order alone.
  const Group groups[] = {
      {"StaticText21",
       "single CC3 to CC2 conversions without shrinking the map's dimensions:",
       {{"PushButton20", "CC3/CC4/CC5-BGM  ->  CC2-BGMap"}, {"PushButton21", "CC3/CC4/CC5-RFM  ->  CC2-Roof"}}},
      {"StaticText22",
       "OVMap and MMMap / *.ovm and *.mmm file generating from any background files:",
       {{"PushButton22", "CC2/CC3/CC4/CC5-BGM -> CC2-OVMap"},
        {"PushButton23", "CC2/CC3/CC4/CC5-BGM -> CC2-MMMap"},
        {"PushButton24", "CC2/CC3/CC4/CC5-BGM -> CC3/CC5-ovm"},
        {"PushButton25", "CC2/CC3/CC4/CC5-BGM -> CC3/CC5-mmm"}}},
      {"StaticText32",
       "generating plain CC3/CC4/CC5/CCM/RtB empty roof file (roof entries = 0):",
       {{"PushButtonGnerateEmptyRoof", "Generate empty CC5/CCM/RtB roof file..."}}},
      {"StaticText23",
       "generating CC2-Scenario, -AlOOB and -AxOOB files from a CC2-Battlemaker file:",
       {{"PushButton26", "CC2-Battle -> CC2-Scenario/AlOOB/AxOOB"}}},
      {"StaticText16",
       "generating plain CC2/CC3/CC4/CC5/CCM/RtB map data file:",
       {{"PushButtonGeneratePlain", "Generate plain map data file..."}}},
  };
  // Running y position. Traced through the five groups: the first caption is at 38, its buttons at
  // 68 and 92, and the next group starts at 122. The group starts then fall at 254, 314 and 374,
  // and top ends at 434.
  int top = 38;
  for (const auto& g : groups) {
    // Wide enough that the empty roof file's caption ends on one line instead of breaking "= 0".
    add<ui::StaticText>(g.label, p, Rect{12, top, 372, 30}, g.text, true);
    // Each caption takes 30 pixels.
    top += 30;
    for (const auto& [name, caption] : g.buttons) {
      auto* b = add<ui::PushButton>(name, p, Rect{24, top, 280, 22}, caption);
      // The init-capture copies the member pointer, so the action does not depend on handlers,
      // which is destroyed when this method returns.
      if (auto h = handlers.find(name); h != handlers.end()) b->onAction = [this, handler = h->second] { (this->*handler)(); };
      // Each button is 22 high plus a 2-pixel gap.
      top += 24;
    }
    // Each group ends with 6 more pixels as a gap before the next caption.
    top += 6;
  }
  // Placed 8 pixels below the last group. With top at 434 this covers 442 to 472.
  auto* credit = add<ui::StaticText>("StaticText14", p, Rect{12, top + 8, 366, 30},
                                     "Wendrake - made by the Wendrake makers\rwww.example.org/wendrake", true);
  credit->setTextColor(kDarkGreen);
  // Fixed at y 549 near the page bottom, regardless of top.
  add<ui::StaticText>("StaticText15", p, Rect{12, 549, 584, 16},
                      "All map file formats of CC4, CC5, CCM RoadToBaghdad (RtB) and CCMT are identical.", false);

  // The right column: the map data rotation's file, size, errors and result.
  const std::pair<const char*, Rect> rotateTexts[] = {
      {"StaticTextRotateFile", Rect{385, 34, 211, 88}},
      {"StaticTextRotateDimensions", Rect{390, 141, 195, 80}},
      {"StaticTextRotateErrorMsg", Rect{390, 231, 195, 98}},
      {"StaticTextRotateResult", Rect{390, 346, 195, 200}},
  };
  // These rotation status texts start visible but empty, unlike the page-4 expansion texts, which
  // are hidden.
  for (const auto& [name, r] : rotateTexts) {
    auto* t = add<ui::StaticText>(name, p, r, "", true);
    t->setTextColor(kBlue);
    t->makeStatusText();
  }
}

// Builds pages 4 to 6 with one label helper. p changes between pages, and since label and centred
// capture it by reference, each call uses the page current at that moment.
void WindowMapData::_CreateControls2() {
  // Page 4: expansion.
  int p = 4;
  auto label = [&](const char* name, Rect r, const char* t, bool multiline = false) {
    return add<ui::StaticText>(name, p, r, t, multiline);
  };
  // Horizontally centred captions that sit above the boxes they name.
  auto centred = [&](const char* name, Rect r, const char* t) { label(name, r, t)->setAlignment(Qt::AlignHCenter); };
  label("StaticTextExp1", Rect{12, 40, 262, 30},
        "first step: select map-data file for input...\r    (Map###  (CC2)   or   *.txt  (CC3))", true);
  add<ui::PushButton>("PushButtonExpSelect", p, Rect{282, 42, 96, 22}, "Select file...")->onAction = [this] {
    PushButtonExpSelect_Action();
  };
  label("StaticTextExp2", Rect{12, 70, 244, 72},
        "second step: determine \r  - which terrain height level and \r  \r"
        "  - which terrain element value (or placeholder)\rwill be used as a 'filler' for the added area.",
        true);
  // Wide enough for their longest rows: the height list reaches left under its short caption line
  // (at the nearest font size that fits there), the element list right into the free band of the
  // right column.
  add<ui::PopupMenu>("PopupMenuNewHeightValue", p, Rect{184, 80, 198, 22})->setFont({10});
  auto* element = add<ui::PopupMenu>("PopupMenuNewElementValue", p, Rect{258, 106, 226, 22});
  for (const char* row : {"0 - Grass", "1 - High Grass", "2 - Dirt", "3 - Plowed", "4 - Mud", "5 - Marsh",
                          "6 - Shallow Water", "7 - Deep Water", "8 - Bush", "255 - <illegal value>",
                          "NEW - <text instead of number>"})
    element->addRow(row);
  // Row index equals the element number for rows 0 to 8, and PushButtonExpand_Action relies on
  // that: it passes the row as the element, with row 9 sent as "255" and row 10 as "NEW". Row 7,
  // Deep Water, is the default. The height list above gets no rows here.
  element->setSelectedRow(7);
  label("StaticTextExp3", Rect{12, 146, 370, 30},
        "third step: determine how many elevation tiles (size of an elevation tile is 40x40 pixels) to be added...",
        true);
  // Each expansion margin box calls its handler on every text change. The page-6 join boxes get no
  // handler and are only read when a join button is pressed.
  auto margin = [&](const char* name, Rect r, void (WindowMapData::*handler)()) {
    add<ui::ComboBox>(name, p, r)->onTextChanged = [this, handler] { (this->*handler)(); };
  };
  centred("StaticTextExpTop", Rect{125, 180, 140, 16}, "...at top of map:");
  margin("ComboBoxExpTop", Rect{160, 196, 70, 22}, &WindowMapData::ComboBoxExpTop_TextChanged);
  centred("StaticTextExpLeft", Rect{12, 222, 130, 16}, "...at the left side:");
  margin("ComboBoxExpLeft", Rect{42, 238, 70, 22}, &WindowMapData::ComboBoxExpLeft_TextChanged);
  add<ui::PushButton>("PushButtonExpLorn", p, Rect{132, 238, 126, 22}, "center in 120x120")->onAction = [this] {
    PushButtonExpLorn_Action();
  };
  centred("StaticText8", Rect{248, 222, 130, 16}, "...at the right side:");
  margin("ComboBoxExpRight", Rect{278, 238, 70, 22}, &WindowMapData::ComboBoxExpRight_TextChanged);
  centred("StaticText9", Rect{125, 264, 140, 16}, "...at bottom of map:");
  margin("ComboBoxExpBot", Rect{160, 280, 70, 22}, &WindowMapData::ComboBoxExpBot_TextChanged);
  label("StaticTextExp4", Rect{12, 314, 262, 30}, "forth step: do the expansion:\r   (input format = output format)",
        true);
  add<ui::PushButton>("PushButtonExpand", p, Rect{282, 318, 96, 22}, "Expand...")->onAction = [this] {
    PushButtonExpand_Action();
  };
  // The bar starts hidden, as does the result text created next.
  add<ui::ProgressBar>("ProgressBarExpand", p, Rect{15, 361, 369, 12})->setVisible(false);
  auto* result = label("StaticTextExpandResult", Rect{172, 363, 212, 66}, "", true);
  result->setTextColor(kBlue);
  result->setVisible(false);
  result->makeStatusText();
  label("StaticTextExp5", Rect{12, 440, 262, 30},
        "optional steps: adjust BGM and Roof/RFM:\r   (input format = output format)", true);
  add<ui::PushButton>("PushButtonExpBGM", p, Rect{276, 436, 110, 22}, "Expand BGM...")->onAction = [this] {
    PushButtonExpBGM_Action();
  };
  add<ui::PushButton>("PushButtonExpRFM", p, Rect{276, 460, 110, 22}, "Expand Roof...")->onAction = [this] {
    PushButtonExpRFM_Action();
  };
  add<ui::PushButton>("PushButtonExpBridg", p, Rect{276, 484, 110, 22}, "Expand Bridg...")->onAction = [this] {
    PushButtonExpBridg_Action();
  };
  label("StaticTextExp6", Rect{12, 520, 380, 16}, "for generating new MMM/OVM: see section 'Single Actions'.");
  const std::pair<const char*, Rect> expandTexts[] = {
      {"StaticTextExpandFile", Rect{385, 34, 211, 58}},
      {"StaticTextExpandDimensions", Rect{390, 141, 195, 80}},
      {"StaticTextExpandNewDimensions", Rect{390, 231, 195, 80}},
      {"StaticTextExpandErrorMsg", Rect{390, 341, 195, 98}},
  };
  // File, old size, new size and errors fill the right column at x 385 to 390. All four are
  // created empty, blue and hidden.
  for (const auto& [name, r] : expandTexts) {
    auto* t = label(name, r, "", true);
    t->setTextColor(kBlue);
    t->setVisible(false);
    t->makeStatusText();
  }

  // Page 5: rotation.
  p = 5;
  // Added to page 5 because p was set just above.
  label("StaticText17", Rect{12, 40, 584, 44},
        "rotating a map's data file, background graphics file, roof file or bridge file 90 degree counterclockwise "
        "and flipping it horizontally to preserve the CC standard sun-direction:",
        true);
  label("StaticText18", Rect{12, 84, 584, 16}, "File format = autodetect. Input format = output format.");
  // The four rotation buttons are stacked 30 pixels apart from y 116. None of them reads any page
  // input.
  add<ui::PushButton>("PushButtonRotateData", p, Rect{40, 116, 300, 22}, "Map###-/TXT-file  Rotate and Flip")
      ->onAction = [this] { PushButtonRotateData_Action(); };
  add<ui::PushButton>("PushButtonRotateBGM", p, Rect{40, 146, 300, 22}, "BGMap-/BGM-file  Rotate and Flip")
      ->onAction = [this] { PushButtonRotateBGM_Action(); };
  add<ui::PushButton>("PushButtonRotateRoof", p, Rect{40, 176, 300, 22}, "Roof-/RFM-file  Rotate and Flip")
      ->onAction = [this] { PushButtonRotateRoof_Action(); };
  add<ui::PushButton>("PushButtonRotateBridg", p, Rect{40, 206, 300, 22}, "CC2-Bridg-file  Rotate and Flip")
      ->onAction = [this] { PushButtonRotateBridg_Action(); };
  // Same box as the page-4 expansion bar, but on page 5.
  add<ui::ProgressBar>("ProgressBarRotate", p, Rect{15, 361, 369, 12})->setVisible(false);

  // Page 6: joining.
  p = 6;
  // Added to page 6 because p was reassigned just above.
  label("StaticText20", Rect{12, 40, 584, 44},
        "joining two maps' data files, background graphics files and roof files. The first file will serve as a "
        "\"basic background\" and the second (perhaps smaller) file will be \"pasted over\" the first file:",
        true);
  label("StaticText24", Rect{12, 82, 584, 16}, "File format = autodetect. Input format = output format.");
  label("StaticText26", Rect{12, 104, 380, 30},
        "first step: determine how many elevation tiles (size of an elevation tile is 40x40 pixels) to be added when "
        "pasting the second file in...",
        true);
  centred("StaticText27", Rect{150, 138, 140, 16}, "...at top of map:");
  // No change event: JoinOffsetPixels and PushButtonJoinTXT_Action read these two boxes when a
  // join runs.
  add<ui::ComboBox>("ComboBoxJoinTop", p, Rect{185, 154, 70, 22});
  centred("StaticText28", Rect{30, 180, 140, 16}, "...at the left side:");
  add<ui::ComboBox>("ComboBoxJoinLeft", p, Rect{65, 196, 70, 22});
  label("StaticText29", Rect{400, 138, 190, 44}, "OVM-, MMM-, LOS- and Bridg-files must be created seperately.", true);
  add<ui::PushButton>("PushButtonJoinTXT", p, Rect{40, 236, 300, 22}, "Join two Map###-/TXT-files")->onAction =
      [this] { PushButtonJoinTXT_Action(); };
  add<ui::PushButton>("PushButtonJoinBGM", p, Rect{40, 262, 300, 22}, "Join two BGMap-/BGM-files")->onAction =
      [this] { PushButtonJoinBGM_Action(); };
  add<ui::PushButton>("PushButtonJoinRFM", p, Rect{40, 288, 300, 22}, "Join two Roof-/RFM-files")->onAction =
      [this] { PushButtonJoinRFM_Action(); };
  add<ui::ProgressBar>("ProgressBarJoin", p, Rect{15, 361, 369, 12})->setVisible(false);
  // Calls RoofJoin with offsets 0 and 0, so the two join boxes have no effect on it.
  add<ui::PushButton>("PushButtonJoinRFMplain", p, Rect{40, 384, 300, 22}, "Merge Roof-/RFM-files without changes")
      ->onAction = [this] { PushButtonJoinRFMplain_Action(); };
  centred("StaticText25", Rect{40, 408, 300, 16}, "(without changing the roof's coordinates)");
  add<ui::PushButton>("PushButtonPasteExt", p, Rect{40, 434, 300, 22}, "Paste Roof Exterior graphics over BGM")
      ->onAction = [this] { PushButtonPasteExt_Action(); };
  add<ui::PushButton>("PushButtonPasteInt", p, Rect{40, 460, 300, 22}, "Paste Roof Interior graphics over BGM")
      ->onAction = [this] { PushButtonPasteInt_Action(); };
  centred("StaticText30", Rect{40, 484, 300, 16}, "(resulting output will be a BGM file)");
  label("StaticText31", Rect{12, 524, 300, 16}, "Pixel correction at the right side of the roof image:");
  auto* correction = add<ui::PopupMenu>("PopupMenuJoinPixelCorr", p, Rect{316, 520, 220, 22});
  for (const char* row : {"minus 3", "minus 2", "minus 1 (CC5 Afrika Mod maps)", " 0 (original CC maps)", "plus 1",
                          "plus 2", "plus 3"})
    correction->addRow(row);
  // The seven rows run from minus 3 to plus 3, so a row's index minus 3 equals its correction. Row
  // 3, the 0 entry, is the default.
  correction->setSelectedRow(3);
}

}  // namespace wendrake
