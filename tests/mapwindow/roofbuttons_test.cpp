// The map window's roof and bridge buttons, driven through its controls.
#include "mapwindow/windowmapdata.h"
#include "mapwindowfixture.h"
#include "support/mapfixtures.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using test::readFile;
using test::writeFile;

// Each test starts with a 9-column map checked on page 1, so the column and row popups that the
// roof button crops by are filled and a valid file is selected.
class RoofButtons : public test::MapWindowFixture {
 protected:
  void SetUp() override {
    MapWindowFixture::SetUp();
    checkOnPage1(test::mapFile(2, 9, 6), "Map7");
    ASSERT_TRUE(w->state().ValidFileSelected);
  }
  // Pushes `name` with "in" as the input and "out" as the output; the output's bytes.
  std::string push(const std::string& name, const std::string& input) {
    // The first dialog the push opens gets "in" and the second gets "out". A push that writes
    // nothing gives "", so a refused push compares equal to an empty string.
    writeFile(dir.file("in"), input);
    dialogs.answer(dir.file("in"));
    dialogs.answer(dir.file("out"));
    EXPECT_TRUE(button(name)->push());
    return test::fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
};

TEST_F(RoofButtons, RoofCropsToTheKeptRectangleInTheChosenForm) {
  popup("PopupMenuLeft")->choose(2);    // columns 3 to 9: pixels 80 to 359
  popup("PopupMenuBottom")->choose(2);  // rows 1 to 3: pixels 0 to 119
  popup("PopupMenuOutputFormat")->choose(3);
  // At 40 pixels per column the crop starts at pixel 80, so this roof's 100..110 becomes 20..30
  // while its 20..30 rows stay. The second roof, at 0..10, lies left of the cut and is dropped,
  // which leaves a count of 1.
  const test::TestRoof roof = test::roofAt(100, 110, 20, 30, 1);
  std::string out = push("PushButton6", test::cc2RoofFile("ROOF", {roof, test::roofAt(0, 10, 0, 10, 2)}));
  EXPECT_EQ(out.substr(0, 8), test::kCC3Tag + test::le32(1));
  // The shifted coordinates are read 16 + 108 bytes into the output, as little-endian 32-bit
  // values.
  EXPECT_EQ(out.substr(16 + 108, 16), test::le32(20) + test::le32(20) + test::le32(30) + test::le32(30));
  // The push stores the kept rectangle as 1-based edges: columns 3 to 9 and rows 1 to 3.
  EXPECT_EQ((std::array{w->state().x1, w->state().x2, w->state().y1, w->state().y2}), (std::array{3, 9, 1, 3}));
  const FileRequest& save = dialogs.requests.back().request;
  EXPECT_EQ(save.title, "Set Name for corrected Roof-File");
  // The suggested name adds the stored left and top edges, 3 and 1, to the input's name.
  EXPECT_EQ(save.suggestedName, "in-3x1");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(w->find("ProgressBarShrink")->visible());
}

TEST_F(RoofButtons, BridgesOnlyInTheCC2Form) {
  const std::string bridges = test::cc2RoofFile("BRDG", {test::roofAt(0, 5, 0, 5, 1, false)});
  popup("PopupMenuOutputFormat")->choose(1);
  // In the CC2 row, a bridge file comes back byte for byte unchanged.
  EXPECT_EQ(push("PushButton7", bridges), bridges);
  EXPECT_EQ(dialogs.requests.back().request.title, "Set Name for corrected Bridge-File");
  const std::pair<int, const char*> refused[] = {{2, "CC3-CC5 have no Bridg-Files."},
                                                 {3, "CC:WaR/CC:TLD have no Bridg-Files."}};
  for (auto [row, message] : refused) {
    // Both lists are cleared on each pass, so each row's check sees only its own message and can
    // prove that no file dialog opened.
    dialogs.messages.clear();
    dialogs.requests.clear();
    popup("PopupMenuOutputFormat")->choose(row);
    w->PushButton7_Action();  // the list disables the button; its handler still refuses
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{message});
    EXPECT_TRUE(dialogs.requests.empty());
  }
}

TEST_F(RoofButtons, SingleActionConvertsAWholeLaterGamesRoofFile) {
  test::TestRoof roof = test::roofAt(3000, 3004, 10, 12, 1);
  // The second exterior pixel is set to 0x7FFF. The expected output has it replaced by the ground
  // picture's pixel at (3001, 10), read from in.bgm written beside the input.
  roof.exterior[1] = 0x7FFF;
  const test::Picture ground = test::patterned(3100, 20, 2);
  writeFile(dir.file("in.bgm"), test::bgmBytes(ground, false));
  std::string out = push("PushButton21", test::cc3RoofFile({roof}));
  EXPECT_TRUE(dialogs.messages.empty());
  roof.exterior[1] = ground.at(3001, 10);
  EXPECT_EQ(out, test::cc2RoofFile("ROOF", {roof}));
  // The status text of the page gets the report of pixels the input lacks.
  text("StaticTextErrorMsg")->setText("ok.");
  // The input is cut off 10 bytes after 16 + 132. The report is appended to the existing status
  // text after " --- " instead of replacing it.
  push("PushButton21", test::cc3RoofFile({roof}).substr(0, 16 + 132 + 10));
  EXPECT_EQ(text("StaticTextErrorMsg")->text(), "ok. --- error Roof: 11 pixels missing in input file.");
}

}  // namespace
}  // namespace wendrake
