/*
 * Tests RoofExpand end to end: each run answers the open dialog with a roof or bridge file written
 * into the temp dir and, when output is expected, answers the save dialog with "out", then checks
 * the bytes written, the messages shown and the dialogs requested. The cases cover CC2 roofs and
 * bridges and CC3+ roofs moved by a left and top margin, inputs refused before any output, inputs
 * cut short in their images, and dialog texts and suggested names. The fixture keeps messages and
 * requests across runs, so each test clears them before it checks them.
 */
#include "roofs/roofexpand.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/macinfo.h"
#include "roofs/roofsteps.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;

// Name of the progress bar: expand checks that it is hidden after every run, and the first test
// reads its maximum.
const std::string kBar = "ProgressBarExpand";

class RoofExpandTest : public EngineTest {
 protected:
  // Expands `input` (written as `name`) into "out"; the output's bytes, "" when there is none.
  std::string expand(const std::string& input, int32_t left, int32_t top, const std::string& kind = "ROOF",
                     const std::string& name = "Roof12") {
    // The answers are queued in dialog order: the input path for the open dialog first, then "out"
    // for the save dialog.
    answer(put(name, input), dir.file("out"));
    RoofExpand(ctx, kind, -1, -1, left, 999, top, 999);
    EXPECT_FALSE(ctx.visible(kBar));
    // A missing output and an empty one both come back as "", so callers that need to tell them
    // apart check the file itself.
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
  // Expands `input` where the run must refuse it: only the input is answered, and no save dialog
  // may be shown for it.
  void refuse(const std::string& input, int32_t left, int32_t top) {
    dialogs.requests.clear();
    // Only the input is queued, so the request count of 1 proves that no save dialog was opened,
    // and unanswered being 0 proves that the input was taken.
    dialogs.answer(put("Roof12", input));
    RoofExpand(ctx, "ROOF", -1, -1, left, 999, top, 999);
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
};

TEST_F(RoofExpandTest, MovesEveryBoxAndUsedVertexAndCopiesTheRest) {
  // The box 100..140 x 200..260 moved by 120 and 40 becomes 220..260 x 240..300.
  const TestRoof example = roofAt(100, 140, 200, 260, 1);
  TestRoof small = roofAt(0, 3, 5, 7, 2);
  TestRoof bridge1 = roofAt(100, 140, 200, 260, 3, false), bridge2 = roofAt(8, 9, 0, 4, 4, false);
  bridge1.bridgeNumber = 1, bridge2.bridgeNumber = 2;
  // A CC3+ polygon of 4 vertices whose file holds stray values in the slots after them.
  TestRoof shaped = roofAt(10, 30, 20, 50, 5);
  shaped.polygon = {{10, 20}, {30, 20}, {30, 50}, {10, 50}, {77, 88}, {99, 11}};
  std::string shapedFile = cc3RoofFile({shaped, roofAt(0, 2, 0, 2, 6, false)}, -3, 4);
  // Writes the little-endian 4 over the four bytes at offset 20, so the file names 4 vertices
  // while six points are stored; the expected output is built from only the first four.
  shapedFile.replace(16 + 4, 4, le32(4));
  TestRoof shapedMoved = moved(shaped, 120, 40);
  shapedMoved.polygon.resize(4);
  struct Case {
    const char* what;
    std::string input;
    std::string kind;
    int32_t left, top;
    std::string output;
    const char* macType;
  };
  // The bridge case is run with the kind "ROOF" and still keeps its "BRDG" tag and Mac type, and
  // the -1 case is run as "BRDG" on a roof file, so the tag stored in the file decides the output.
  const Case cases[] = {
      {"CC2 roof", cc2RoofFile("ROOF", {example, small}, 5, 6), "ROOF", 120, 40,
       cc2RoofFile("ROOF", {moved(example, 120, 40), moved(small, 120, 40)}, 5, 6), "ROOF"},
      {"CC2 bridge through the roof button", cc2RoofFile("BRDG", {bridge1, bridge2}), "ROOF", 40, 0,
       cc2RoofFile("BRDG", {moved(bridge1, 40, 0), moved(bridge2, 40, 0)}), "BRDG"},
      {"CC3+ roof", shapedFile, "ROOF", 120, 40,
       cc3RoofFile({shapedMoved, moved(roofAt(0, 2, 0, 2, 6, false), 120, 40)}, -3, 4), "CC5R"},
      {"-1 margins move nothing", cc2RoofFile("ROOF", {example}), "BRDG", -1, -1, cc2RoofFile("ROOF", {example}),
       "ROOF"},
      {"a last odd byte is copied as it is", cc2RoofFile("ROOF", {small}) + "\x42", "ROOF", 0, 40,
       cc2RoofFile("ROOF", {moved(small, 0, 40)}) + "\x42", "ROOF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    EXPECT_EQ(expand(c.input, c.left, c.top, c.kind), c.output);
    EXPECT_TRUE(dialogs.messages.empty());
    MacInfo info = readMacInfo(dir.file("out"));
    // The Mac type is checked only where the platform recorded one for "out".
    if (!info.type.empty()) {
      EXPECT_EQ(info.type, c.macType);
    }
  }
  // The progress maximum is checked once, after the last case has run.
  EXPECT_EQ(ctx.progress[kBar].maximum, 1);
}

TEST_F(RoofExpandTest, RefusesBeforeWritingAnything) {
  // The tag, a count of 1 and two zero pair values, with no entry after them.
  const std::string header = std::string("ROOF") + be32(1) + be32(0) + be32(0);
  std::vector<TestRoof> many(1500, roofAt(0, 1, 0, 1, 1));
  struct Case {
    const char* what;
    std::string input;
    std::string message;
  };
  // In the 16-bit case, 32730 moved by 40 gives 32770, past the Int16 maximum of 32767, so the
  // second entry, numbered #1, is refused.
  const Case cases[] = {
      {"empty", "", "empty input file."},
      {"foreign tag", std::string("MAPI") + be32(1) + be32(0) + be32(0), roof::kMsgNotRoofFile},
      {"only the tag", "ROOF", "unexpected end of file."},
      {"the empty roof file", kCC3Tag + std::string(12, '\0') + std::string(16, '\xCD'), "empty roof file."},
      {"1501 entries", std::string("ROOF") + be32(1501) + be32(0) + be32(0),
       "out of bounds: can handle only 1500 entries max."},
      {"ends after the header", header, "unexpected end of file."},
      {"directory cut short", cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1), roofAt(0, 1, 0, 1, 2)}).substr(0, 40),
       "unexpected end of file."},
      {"a CC2 coordinate beyond 16 bits", cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1), roofAt(32000, 32730, 0, 1, 2)}),
       "out of bounds: roof #1 would be moved beyond the coordinates a roof file can hold."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    refuse(c.input, 40, 0);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
  }
  // 1500 entries are the most it takes.
  dialogs.messages.clear();
  // With zero margins, 1500 entries come back byte for byte.
  EXPECT_EQ(expand(cc2RoofFile("ROOF", many), 0, 0), cc2RoofFile("ROOF", many));
  EXPECT_TRUE(dialogs.messages.empty());
}

// The images are copied as they lie: a file that ends before its images do gives a copy that lacks
// them too, which never replaces an existing file and is said either way.
TEST_F(RoofExpandTest, AFileThatEndsBeforeItsImagesIsSaid) {
  const std::string whole = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1), roofAt(4, 6, 0, 3, 2)});
  // The second box is 2 by 3 at two bytes per pixel, so the interior image is 12 bytes long; the
  // message counts 4 images because each CC2 roof has two.
  const std::string cut = whole.substr(0, whole.size() - 12);  // the second roof's interior image
  writeFile(dir.file("out"), "old");
  // The existing "old" output is returned unchanged, and the message names the file that was kept.
  EXPECT_EQ(expand(cut, 40, 0), "old");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("Roof12") +
                                                       "\" ends early: 1 of its 4 roof images. The "
                                                       "existing file \"" +
                                                       dir.file("out") + "\" was kept unchanged."});
  dialogs.messages.clear();
  std::filesystem::remove(dir.file("out"));
  // With no existing file the partial copy is written, so it has the same length as the cut input.
  EXPECT_EQ(expand(cut, 40, 0),
            cc2RoofFile("ROOF", {moved(roofAt(0, 2, 0, 2, 1), 40, 0), moved(roofAt(4, 6, 0, 3, 2), 40, 0)})
                .substr(0, cut.size()));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"input file \"" + dir.file("Roof12") + "\" ends early: 1 of its 4 roof images."});

  // A CC3+ image is read at its stride: rows padded past its last row need not be there.
  TestRoof padded = roofAt(0, 2, 0, 2, 3, false);
  // A row 2 pixels wide uses 4 bytes, so a stride of 8 leaves 4 padding bytes after the last row,
  // and those are the bytes cut off below.
  padded.stride = 8;
  std::string file = cc3RoofFile({padded});
  file.resize(file.size() - 4);
  dialogs.messages.clear();
  EXPECT_EQ(expand(file, 0, 0), file);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RoofExpandTest, DialogsAndSuggestedNames) {
  const std::string file = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)});
  expand(file, 0, 0, "ROOF", "Map1.RFM");
  expectDialog(0, DialogKind::OpenFile, "Select Roof-File for Expanding",
               "select a CC2-CC5-Roof-Graphics file for correcting the roofs' coordinates.");
  expectDialog(1, DialogKind::SaveFile, "Set Name for corrected Roof-File",
               "enter name for the corrected roof-graphics file.");
  // The save dialog opens in the folder of the input file.
  EXPECT_EQ(request(1).folder, dir.path());
  dialogs.requests.clear();
  expand(file, 0, 0, "BRDG", "Bridg3");
  expectDialog(0, DialogKind::OpenFile, "Select Bridg###-File for Expanding",
               "select a CC2-Bridge-Graphics file for correcting the graphics' coordinates.");
  expectDialog(1, DialogKind::SaveFile, "Set Name for corrected Bridge-File",
               "enter name for the corrected bridge-graphics file.");
  const std::pair<const char*, const char*> names[] = {
      {"Roof12", "Roof12-expanded"}, {"Map1.rfm", "Map1-expanded.rfm"}, {".rfm", ".rfm-expanded"}};
  for (auto [input, suggested] : names) {
    dialogs.requests.clear();
    expand(file, 0, 0, "ROOF", input);
    EXPECT_EQ(request(1).suggestedName, suggested);
  }

  // A cancelled dialog ends the run quietly.
  dialogs.requests.clear();
  dialogs.cancel();
  // The cancelled open dialog is the only request, and the run shows no message.
  RoofExpand(ctx, "ROOF", -1, -1, 0, 0, 0, 0);
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace wendrake
