// The Expand, Rotate and Join pages' map data actions, driven through the map window's controls.
#include "common/enginesteps.h"
#include "mapwindowfixture.h"
#include "support/mapfixtures.h"

namespace wendrake {
namespace {

using test::linesOf;
using test::readFile;
using test::writeFile;

// Selects a map on the Expand page and compares its new-size line with the text the window is
// expected to build from a width and a height.
class ReshapePages : public test::MapWindowFixture {
 protected:
  // Checks a CC2 map of the size on the Expand page.
  void checkOnExpandPage(int width, int height) {
    writeFile(dir.file("Map5"), test::mapFile(2, width, height));
    dialogs.answer(dir.file("Map5"));
    ASSERT_TRUE(button("PushButtonExpSelect")->push());
    ASSERT_TRUE(w->state().ValidFileSelected);
  }
  std::string newSize() { return text("StaticTextExpandNewDimensions")->text(); }
  // The warning is added only when the caller asks for it; the tests ask whenever a side is not a
  // multiple of 3.
  static std::string sizeText(int width, int height, bool warning) {
    return "new map size (in elevation tiles):     width=" + std::to_string(width) +
           "     height=" + std::to_string(height) +
           (warning ? "   WARNING: total number of tiles in each direction must be a multiple of 3!" : "");
  }
};

TEST_F(ReshapePages, ExpandPageNewSizeUsesTheMarginsTheEnginesGet) {
  checkOnExpandPage(57, 57);
  EXPECT_EQ(newSize(), sizeText(57, 57, false));
  // Each box's text: its leading whole number, kept to 0 .. 255.
  struct Case {
    const char* left;
    const char* right;
    int width;
  };
  // Traced through that rule: "" and "abc" give 0, "-3" gives 0, "2.5" gives 2 (59 = 57 + 2 + 0),
  // "12abc" gives 12, and "300" is held to 255 (312 = 57 + 255 + 0).
  const Case cases[] = {
      {"", "abc", 57},      {"3", "", 60},       {"-3", "0", 57},  {"2.5", "0.5", 59},
      {"12abc", "0", 69},   {"300", "0", 312},   {"255", "2", 314},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " / " + c.right);
    combo("ComboBoxExpLeft")->type(c.left);
    combo("ComboBoxExpRight")->type(c.right);
    const bool whole = c.width % 3 == 0;
    EXPECT_EQ(newSize(), sizeText(c.width, 57, !whole));
    // The four expand actions are enabled only while the new width is a multiple of 3.
    for (const char* b : {"PushButtonExpand", "PushButtonExpBGM", "PushButtonExpRFM", "PushButtonExpBridg"})
      EXPECT_EQ(button(b)->enabled(), whole) << b;
    // The margins the engines get must yield the same width as the shown text, so the display and
    // the output cannot disagree.
    const auto m = w->ExpandMargins();
    EXPECT_EQ(57 + m.left + m.right, c.width);
  }
  // The bottom box counts for the height alike.
  combo("ComboBoxExpBot")->type("-9");
  combo("ComboBoxExpTop")->type("1.9");
  EXPECT_EQ(newSize(), sizeText(314, 58, true));
}

TEST_F(ReshapePages, CentringIn120By120) {
  struct Case {
    int width, height;
    const char *left, *right, *top, *bottom;
  };
  // The margins split 120 minus the side, with the odd tile going right or below: 57 leaves 63,
  // split 31 and 32, and 48 leaves 72, split 36 and 36. A width of 120 or more keeps the typed
  // left margin and sets the right to 0.
  const Case cases[] = {{57, 48, "31", "32", "36", "36"}, {119, 3, "0", "1", "58", "59"},
                        {120, 6, "7", "0", "57", "57"},   {150, 150, "7", "0", "0", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    checkOnExpandPage(c.width, c.height);
    combo("ComboBoxExpLeft")->type("7");  // kept where the map is 120 or more wide
    ASSERT_TRUE(button("PushButtonExpLorn")->push());
    EXPECT_EQ(combo("ComboBoxExpLeft")->text(), c.left);
    EXPECT_EQ(combo("ComboBoxExpRight")->text(), c.right);
    EXPECT_EQ(combo("ComboBoxExpTop")->text(), c.top);
    EXPECT_EQ(combo("ComboBoxExpBot")->text(), c.bottom);
  }
  // The last map is 150 wide and keeps the left margin of 7, giving 157, which is not a multiple
  // of 3.
  EXPECT_EQ(newSize(), sizeText(157, 150, true));
  // Without a valid file nothing happens.
  dialogs.cancel();
  button("PushButtonExpSelect")->push();
  w->PushButtonExpLorn_Action();
  EXPECT_EQ(combo("ComboBoxExpLeft")->text(), "7");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReshapePages, ExpandButtonPassesMarginsFillerAndHeight) {
  checkOnExpandPage(3, 3);
  combo("ComboBoxExpLeft")->type("2");
  combo("ComboBoxExpRight")->type("1");
  combo("ComboBoxExpBot")->type("3");
  struct Case {
    int elementRow, heightRow;
    std::string filler;
  };
  // Element row 7 writes 7, row 9 writes 255 and row 10 writes the text NEW; a height row of -1
  // leaves no height chosen, and the expected line holds 10.
  const Case cases[] = {{7, 10, "\t7"}, {9, 0, "\t255"}, {10, 255, "\tNEW"}, {0, -1, "\t0"}};
  for (const auto& c : cases) {
    popup("PopupMenuNewElementValue")->setSelectedRow(c.elementRow);
    popup("PopupMenuNewHeightValue")->setSelectedRow(c.heightRow);
    dialogs.answer(dir.file("out"));
    ASSERT_TRUE(button("PushButtonExpand")->push());
    auto lines = linesOf(readFile(dir.file("out")));
    std::string filler;
    for (int i = 0; i < 16; ++i) filler += c.filler;
    // A new tile line holds its index, sixteen filler elements and the height; tile 0 is new
    // because it lies in the left margin.
    EXPECT_EQ(lines[5], "0" + filler + "\t" + std::to_string(c.heightRow < 0 ? 10 : c.heightRow));
    // With two columns of left margin and none on top, the map's first tile becomes tile 2 of the
    // 6 x 6 result.
    EXPECT_EQ(lines[7], "2" + test::tileBodyOf(0, 2));
    EXPECT_EQ(lines[1], "6 X Max");
    EXPECT_EQ(lines[2], "6 Y Max");
  }
  // On this page x1, x2, y1 and y2 hold the left, right, top and bottom margins as typed.
  EXPECT_EQ((std::array{w->state().x1, w->state().x2, w->state().y1, w->state().y2}), (std::array{2, 1, 0, 3}));
  EXPECT_EQ(text("StaticTextExpandResult")->text(), "36 tiles expected, 36 tiles written.  = 240x240 pixels.");
  EXPECT_TRUE(text("StaticTextExpandResult")->visible());
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "Map5-expanded");

  // A failed check elsewhere leaves the button enabled here, but it refuses.
  dialogs.cancel();
  button("PushButtonRotateData")->push();
  dialogs.messages.clear();
  ASSERT_TRUE(button("PushButtonExpand")->push());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"please select valid file for input."});
}

TEST_F(ReshapePages, RotateButtonOnEveryPath) {
  const std::string refusal = "please select valid file for input.";
  struct Case {
    std::string name;
    std::string bytes;  // empty name: cancel; "folder": a folder
    bool transposed;
  };
  // The cancel, the folder, the map of zero width and the map with an unexpected first line are
  // each refused after one dialog; only the valid 3 x 2 map reaches the output dialog.
  const Case cases[] = {{"", "", false},
                        {"folder", "", false},
                        {"Map9", "41\r0 X Max\r3 Y Max\r&\r#\r", false},
                        {"Map9", "xx\r3 X Max\r3 Y Max\r&\r#\r", false},
                        {"Map9", test::mapFile(2, 3, 2), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.bytes.size()));
    dialogs.messages.clear();
    dialogs.requests.clear();
    if (c.name.empty()) {
      dialogs.cancel();
    } else if (c.name == "folder") {
      dialogs.answer(dir.path());
    } else {
      writeFile(dir.file(c.name), c.bytes);
      dialogs.answer(dir.file(c.name));
      dialogs.answer(dir.file("out"));
    }
    ASSERT_TRUE(button("PushButtonRotateData")->push());
    std::vector<std::string> said;
    // A folder gets its own reading message before the common refusal.
    if (c.name == "folder") said.push_back(cannotReadMessage(FileItem(dir.path()), FileProblem::Folder));
    if (!c.transposed) said.push_back(refusal);
    EXPECT_EQ(dialogs.messages, said);
    EXPECT_EQ(dialogs.requests.size(), c.transposed ? 2u : 1u);
  }
  // Rotating swaps the sides: the 3 x 2 map becomes 2 wide, and 2 x 3 tiles make 80 x 120 pixels.
  EXPECT_EQ(linesOf(readFile(dir.file("out")))[1], "2 X Max");
  EXPECT_EQ(text("StaticTextRotateResult")->text(),
            "6 tiles expected, 6 tiles written.  New dimensions  = 80x120 pixels. Sorry, the graphics must be "
            "rotated with an external tool.");
  EXPECT_EQ(dialogs.requests.back().request.title, "Set Name for rotated File");
  EXPECT_EQ(w->state().OutputFilename, dir.file("out"));
}

TEST_F(ReshapePages, JoinOffsetsFromTheComboBoxes) {
  // A 5 x 5 first map and a 3 x 3 second map: the tile that gets the second map's tile 0 tells the offset.
  writeFile(dir.file("first"), test::mapFile(2, 5, 5));
  std::string second = "41\r3 X Max\r3 Y Max\r&\r";
  for (int i = 0; i < 9; ++i) second += std::to_string(i) + "\tsecond " + std::to_string(i) + "\r";
  writeFile(dir.file("second"), second + "#\r");
  struct Case {
    const char* left;
    const char* top;
    int tile;       // the first map's tile where a tile of the second lands
    int fromTile;   // which tile of the second map that is
  };
  // The landing tile is top x 5 + left: "3","2" gives 13; "1abc" and "" read as 1 and 0; "x" reads
  // as 0. A negative left is not held to 0 but drops the second map's first two columns, so its
  // tile 2 lands on tile 0; "2.5" keeps 2.
  const Case cases[] = {{"0", "0", 0, 0},  {"3", "2", 13, 0}, {"1abc", "", 1, 0},
                        {"x", "1", 5, 0},  {"-2", "0", 0, 2}, {"2.5", "0", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + "," + c.top);
    combo("ComboBoxJoinLeft")->setText(c.left);
    combo("ComboBoxJoinTop")->setText(c.top);
    dialogs.answer(dir.file("first"));
    dialogs.answer(dir.file("second"));
    dialogs.answer(dir.file("out"));
    ASSERT_TRUE(button("PushButtonJoinTXT")->push());
    auto lines = linesOf(readFile(dir.file("out")));
    int first = -1;
    // Tile lines start at index 5 of the output; the first one naming the second map marks where
    // its pasting begins.
    for (int n = 0; n < 25 && first < 0; ++n)
      if (lines[5 + n].find("second") != std::string::npos) first = n;
    EXPECT_EQ(first, c.tile);
    EXPECT_EQ(lines[5 + first], std::to_string(c.tile) + "\tsecond " + std::to_string(c.fromTile));
  }
  EXPECT_FALSE(w->find("ProgressBarJoin")->visible());
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace wendrake
