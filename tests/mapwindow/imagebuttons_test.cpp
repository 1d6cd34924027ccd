// The buttons of the map window that start the line-of-sight and background map image engines:
// what each reads from its page and passes on.
#include "mapwindowfixture.h"
#include "support/bgmfiles.h"
#include "support/mapfixtures.h"

namespace wendrake {
namespace {

using test::be32;
using test::bgmBytes;
using test::Picture;
using test::readFile;
using test::writeFile;

// Gives each test the recorded file dialog requests by index, in the order the buttons opened
// them, and one call that creates an input file and queues its path as the next dialog's answer.
class ImageButtons : public test::MapWindowFixture {
 protected:
  // at() throws for an index past the requests made, so a test expecting a dialog that never
  // opened fails instead of reading past the end.
  const FileRequest& request(size_t i) const { return dialogs.requests.at(i).request; }
  // Writes an input of `bytes` and queues it as the next dialog's answer.
  void answer(const std::string& input, const std::string& bytes) {
    writeFile(dir.file(input), bytes);
    dialogs.answer(dir.file(input));
  }
};

TEST_F(ImageButtons, ShrinkLOSPassesTheMapSizeAndTheKeptRectangle) {
  // Enabled by hand so push() reaches the action before any file is checked; with no valid file it
  // must return before opening a dialog.
  button("PushButton13")->setEnabled(true);
  ASSERT_TRUE(button("PushButton13")->push());
  EXPECT_TRUE(dialogs.requests.empty());  // no checked file: nothing happens
  EXPECT_TRUE(dialogs.messages.empty());

  checkOnPage1(test::mapFile(2, 6, 6));
  // Kept to show that the LOS result is appended to the check's status and does not replace it.
  const std::string status = text("StaticTextErrorMsg")->text();
  popup("PopupMenuLeft")->choose(3);  // elevation tiles 4..6: deployment column 1 of 2
  answer("LOS", std::string("\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF\xF0", 16));
  dialogs.answer(dir.file("out"));
  ASSERT_TRUE(button("PushButton13")->push());
  // Request 0 was the map chosen by the check and request 1 the LOS input, so the output name
  // dialog is the third.
  EXPECT_EQ(request(2).title, "Set Name for resulting LOS-File");
  // Tiles 1 and 3 are kept; bits 1 and 3 of their records become bits 0 and 1.
  EXPECT_EQ(readFile(dir.file("out")), std::string("\x00\x01\x01\x02\x02\x03\x03\x00", 8) + "*Veln's Wendrake");
  EXPECT_EQ(text("StaticTextErrorMsg")->text(), status + "   --- LOS: 8 bytes expected, 8 bytes written.");
  // Left row 3 gives x1 = 4; the other edges still take in the whole 6 x 6 map.
  EXPECT_EQ((std::array{w->state().x1, w->state().x2, w->state().y1, w->state().y2}), (std::array{4, 6, 1, 6}));
  EXPECT_FALSE(w->find("ProgressBarShrink")->visible());
}

TEST_F(ImageButtons, ExpandBGMPassesTheMarginsInPixels) {
  ASSERT_TRUE(button("PushButtonExpBGM")->push());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"please select valid file for input."});
  EXPECT_TRUE(dialogs.requests.empty());
  dialogs.messages.clear();

  writeFile(dir.file("map"), test::mapFile(2, 3, 3));
  dialogs.answer(dir.file("map"));
  // The file is selected on the Expand page, so request 0 is that dialog and request 1 the
  // picture's.
  ASSERT_TRUE(button("PushButtonExpSelect")->push());
  combo("ComboBoxExpLeft")->type("1");
  combo("ComboBoxExpRight")->type("2 tiles");
  combo("ComboBoxExpTop")->type("3");
  combo("ComboBoxExpBot")->type("-3");
  answer("BGMap1", bgmBytes(Picture{2, 1, {0x1234, 0x5678}}, true));
  dialogs.answer(dir.file("out"));
  ASSERT_TRUE(button("PushButtonExpBGM")->push());
  EXPECT_EQ(request(1).title, "Select Background-Graphics-File for expanding");
  EXPECT_EQ(request(2).suggestedName, "BGMap1EXPANDED");
  // The margins reach the state as whole tile counts: "2 tiles" is read by its leading number, and
  // the bottom's "-3" ends as 0.
  EXPECT_EQ((std::array{w->state().x1, w->state().x2, w->state().y1, w->state().y2}), (std::array{1, 2, 3, 0}));
  // 40 + 2 + 80 pixels wide, 120 + 1 high; the picture's row starts 40 words in.
  const std::string out = readFile(dir.file("out"));
  EXPECT_EQ(out.substr(8, 8), be32(122) + be32(121));
  ASSERT_EQ(out.size(), 16u + 122 * 121 * 2);
  // Pixel words are stored high byte first, so 0x1234 is written as the bytes 12 34.
  EXPECT_EQ(out.substr(16 + (120 * 122 + 40) * 2, 4), "\x12\x34\x56\x78");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ImageButtons, RotateBGMAsksForItsFileWhateverThePages) {
  // No checked file is needed: the request opens at once, and cancelling it ends the action
  // without a message.
  dialogs.cancel();
  ASSERT_TRUE(button("PushButtonRotateBGM")->push());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(request(0).title, "Select Background-Graphics-File for rotating");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ImageButtons, JoinBGMPassesTheOffsetsInPixels) {
  // The Expand page keeps only the whole number, but here "2.5" counts as 2.5 tiles (100 pixels at
  // 40 per tile), and "-2 tiles" moves the pasted picture 80 pixels up.
  combo("ComboBoxJoinLeft")->type("2.5");
  combo("ComboBoxJoinTop")->type("-2 tiles");
  Picture base{110, 4, {}};
  base.pixels.assign(110 * 4, 0);
  Picture pasted{1, 84, {}};
  // Each pasted row's pixel is its row number, so the value found in the output tells which pasted
  // row landed there.
  for (uint16_t r = 0; r < 84; ++r) pasted.pixels.push_back(r);
  answer("base", bgmBytes(base, true));
  answer("pasted", bgmBytes(pasted, true));
  dialogs.answer(dir.file("out"));
  ASSERT_TRUE(button("PushButtonJoinBGM")->push());
  // Column 100, and pasted rows 80..83 on rows 0..3.
  const std::string out = readFile(dir.file("out"));
  ASSERT_EQ(out.size(), 16u + 110 * 4 * 2);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(out.substr(16 + (y * 110 + 100) * 2, 2), std::string("\0", 1) + char(80 + y));
  // Every other byte stays zero: pixels 80 to 83 have a zero high byte, which leaves four nonzero
  // bytes.
  EXPECT_EQ(std::count(out.begin() + 16, out.end(), '\0'), 110 * 4 * 2 - 4);
}

}  // namespace
}  // namespace wendrake
