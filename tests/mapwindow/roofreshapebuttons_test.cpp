// The map window's buttons that expand, transpose, join and paint roof files and write the empty
// roof file: what each reads from its page and passes on.
#include "mapwindow/windowmapdata.h"
#include "mapwindowfixture.h"
#include "support/mapfixtures.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using test::moved;
using test::readFile;
using test::roofAt;
using test::TestRoof;
using test::writeFile;

// These buttons read one or more input files and write one output, so the helper queues every
// answer before the push.
class RoofReshapeButtons : public test::MapWindowFixture {
 protected:
  // Indexes every dialog opened since the test began, in order and across pushes; at() throws on
  // an index past the end.
  const FileRequest& request(size_t i) const { return dialogs.requests.at(i).request; }
  // Queues the inputs (written under their names) and "out" as the answers, pushes `name` and
  // returns the output's bytes ("" when there is none).
  std::string push(const std::string& name, const std::vector<std::pair<std::string, std::string>>& inputs) {
    // Each input's path is queued in the listed order, so the first dialog gets the first input;
    // the output path is queued last.
    for (const auto& [file, bytes] : inputs) {
      writeFile(dir.file(file), bytes);
      dialogs.answer(dir.file(file));
    }
    dialogs.answer(dir.file("out"));
    EXPECT_TRUE(button(name)->push());
    return test::fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
};

TEST_F(RoofReshapeButtons, ExpandPassesTheLeftAndTopMarginsInPixels) {
  const TestRoof roof = roofAt(100, 140, 200, 260, 1);
  const std::string roofs = test::cc2RoofFile("ROOF", {roof});
  // Without a checked map, both expand buttons refuse with a message and open no dialog.
  for (const char* name : {"PushButtonExpRFM", "PushButtonExpBridg"}) {
    ASSERT_TRUE(button(name)->push());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"please select valid file for input."});
    dialogs.messages.clear();
  }
  EXPECT_TRUE(dialogs.requests.empty());

  // A 3 x 3 map checked on the expand page supplies the valid file the expand buttons ask for.
  writeFile(dir.file("map"), test::mapFile(2, 3, 3));
  dialogs.answer(dir.file("map"));
  ASSERT_TRUE(button("PushButtonExpSelect")->push());
  combo("ComboBoxExpLeft")->type("1");
  combo("ComboBoxExpRight")->type("2");
  combo("ComboBoxExpTop")->type("3");
  // Margins are typed in tiles. The roof moves only by the left and top margins, at 40 pixels
  // each: 1 x 40 = 40 across and 3 x 40 = 120 down.
  combo("ComboBoxExpBot")->type("-3");
  EXPECT_EQ(push("PushButtonExpRFM", {{"Roof12", roofs}}), test::cc2RoofFile("ROOF", {moved(roof, 40, 120)}));
  // Request 0 was the map check and each push adds an open and a save, so request 1 is this push's
  // open and request 3 is the next push's open.
  EXPECT_EQ(request(1).title, "Select Roof-File for Expanding");
  // The typed -3 for the bottom is stored as 0.
  EXPECT_EQ((std::array{w->state().x1, w->state().x2, w->state().y1, w->state().y2}), (std::array{1, 2, 3, 0}));
  // The bridge button shifts the roof the same way, and the output keeps the input's tag.
  EXPECT_EQ(push("PushButtonExpBridg", {{"Roof12", roofs}}), test::cc2RoofFile("ROOF", {moved(roof, 40, 120)}));
  EXPECT_EQ(request(3).title, "Select Bridg###-File for Expanding");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(w->find("ProgressBarExpand")->visible());
}

TEST_F(RoofReshapeButtons, RotateButtonsNameTheirKindInTheDialogs) {
  const std::pair<const char*, const char*> buttons[] = {
      {"PushButtonRotateRoof", "Select Roof-File for rotating"},
      {"PushButtonRotateBridg", "Select CC2-Bridge-File for rotating"}};
  for (auto [name, title] : buttons) {
    dialogs.requests.clear();
    // One cancel answers the open dialog, so each push stops after a single request.
    dialogs.cancel();
    ASSERT_TRUE(button(name)->push());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(request(0).title, title);
  }
  const std::string roofs = test::cc2RoofFile("ROOF", {roofAt(10, 14, 20, 23, 1)});
  // The rotated file's first record trades its two coordinate pairs: 10..14 and 20..23 come back
  // as 20..23, then 10..14, as big-endian 16-bit values.
  EXPECT_EQ(push("PushButtonRotateRoof", {{"Roof1", roofs}}).substr(16, 8),
            test::be16(20) + test::be16(23) + test::be16(10) + test::be16(14));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RoofReshapeButtons, JoinMovesTheSecondFileByTheOffsetInPixels) {
  const TestRoof a = roofAt(0, 2, 0, 2, 1), b = roofAt(5, 6, 5, 7, 2);
  const std::string first = test::cc2RoofFile("ROOF", {a}), second = test::cc2RoofFile("ROOF", {b});
  combo("ComboBoxJoinLeft")->type("3");
  // Offsets are in tiles and may be fractional: 3 x 40 = 120 pixels across and 2.5 x 40 = 100
  // down, applied to the second file only.
  combo("ComboBoxJoinTop")->type("2.5");
  EXPECT_EQ(push("PushButtonJoinRFM", {{"a", first}, {"b", second}}),
            test::cc2RoofFile("ROOF", {a, moved(b, 120, 100)}));
  // The merge button ignores the offset.
  EXPECT_EQ(push("PushButtonJoinRFMplain", {{"a", first}, {"b", second}}), test::cc2RoofFile("ROOF", {a, b}));
  EXPECT_EQ(request(0).title, "Select first Roof-File for joining");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(w->find("ProgressBarJoin")->visible());
}

TEST_F(RoofReshapeButtons, PasteButtonsPaintWithThePagesPixelCorrection) {
  // A 3 x 2 picture holding pixels 1 to 6; the roof below covers its 2 x 2 top-left corner.
  const test::Picture map{3, 2, {1, 2, 3, 4, 5, 6}};
  TestRoof r = roofAt(0, 2, 0, 2, 1);
  r.exterior = {0x1111, 0x2222, 0x3333, 0x4444};
  r.interior = {0x5555, 0x6666, 0x7777, 0x8888};
  const std::string roofs = test::cc2RoofFile("ROOF", {r});
  // The four exterior pixels replace the top-left picture pixels row by row, and the third column
  // keeps 3 and 6.
  EXPECT_EQ(push("PushButtonPasteExt", {{"BGMap1", test::bgmBytes(map, true)}, {"Roof1", roofs}}),
            test::bgmBytes({3, 2, {0x1111, 0x2222, 3, 0x3333, 0x4444, 6}}, true));
  // Minus 1: one pixel less on the right and at the bottom.
  popup("PopupMenuJoinPixelCorr")->choose(2);
  // With the minus-1 correction, the 2 x 2 roof paints only its first interior pixel, at the
  // top-left.
  EXPECT_EQ(push("PushButtonPasteInt", {{"BGMap1", test::bgmBytes(map, true)}, {"Roof1", roofs}}),
            test::bgmBytes({3, 2, {0x5555, 2, 3, 4, 5, 6}}, true));
  // The first paste made requests 0 to 2, so request 3 is the second paste's first open.
  EXPECT_EQ(request(3).title, "Select Background-Graphics-File for Joining with Interiors Graphics");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RoofReshapeButtons, EmptyRoofFileButton) {
  // With no inputs only "out" is queued, so the single dialog is the save prompt.
  EXPECT_EQ(push("PushButtonGnerateEmptyRoof", {}), test::kCC3Tag + std::string(12, '\0') + std::string(16, '\xCD'));
  EXPECT_EQ(request(0).prompt, "enter name for an empty CC3-roof-graphics file.");
}

}  // namespace
}  // namespace wendrake
