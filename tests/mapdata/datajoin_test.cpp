#include "mapdata/datajoin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "mapdata/mapdatafile.h"
#include "support/mapfixtures.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::linesOf;
using test::readFile;
using test::writeFile;

// A CC2 (form 2) or CC3+ (form 3) map whose tile lines read "<i>\t<tag><i>", with `lines` behind "#".
std::string gridFile(int form, int W, int H, const std::string& tag, const std::vector<std::string>& lines = {},
                     int tileCount = -1) {
  const std::string eol = form == 2 ? "\r" : "\r\n";
  std::string s = (form == 2 ? "41 " : "10 ") + tag + " map" + eol;
  if (form == 3) s += tag + " extra" + eol;
  s += std::to_string(W) + " X Max" + eol + std::to_string(H) + " Y Max" + eol;
  if (form == 3) s += tag + " second" + eol + tag + " third" + eol;
  s += tag + " heading" + eol + "&" + eol;
  for (int i = 0; i < (tileCount < 0 ? W * H : tileCount); ++i) s += std::to_string(i) + "\t" + tag + std::to_string(i) + eol;
  s += "#" + eol;
  for (const auto& line : lines) s += line + eol;
  return s;
}

class DataJoinTest : public testing::Test {
 protected:
  void SetUp() override { FileTypes::_Initialize(); }
  std::string run(const std::string& first, const std::string& second, int32_t left, int32_t top,
                  const std::string& firstName = "Map1") {
    writeFile(dir.file(firstName), first);
    writeFile(dir.file("second"), second);
    dialogs.answer(dir.file(firstName));
    dialogs.answer(dir.file("second"));
    dialogs.answer(dir.file("out"));
    DataJoin(ctx, left, top);
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : std::string();
  }

  test::TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
};

TEST_F(DataJoinTest, SameSizeAtTheOriginTakesTheSecondFilesTiles) {
  std::string out = run(gridFile(3, 2, 2, "A", {"1\trecord", "#", "tail"}), gridFile(3, 2, 2, "B", {"0\tB record"}),
                        0, 0);
  EXPECT_EQ(out, "10 A map\r\nA extra\r\n2 X Max\r\n2 Y Max\r\nA second\r\nA third\r\nA heading\r\n&\r\n"
                 "0\tB0\r\n1\tB1\r\n2\tB2\r\n3\tB3\r\n#\r\n1\trecord\r\n#\r\ntail\r\n");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(ctx.visible("ProgressBarJoin"));
  EXPECT_EQ(ctx.progress["ProgressBarJoin"].maximum, 4);
  EXPECT_EQ(ctx.progress["ProgressBarJoin"].value, 4);
  ASSERT_EQ(dialogs.requests.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const FileRequest& r = dialogs.requests[i].request;
    EXPECT_EQ(dialogs.requests[i].kind, DialogKind::OpenFile);
    EXPECT_EQ(r.title, std::string(i == 0 ? "Select first" : "Select second") + " Map-Data-File for joining");
    EXPECT_EQ(r.prompt, "select a CC-Map-Data file for joining.");
    EXPECT_EQ(r.actionCaption, "Select");
    EXPECT_EQ(r.filter, "special/any");
  }
  const FileRequest& save = dialogs.requests[2].request;
  EXPECT_EQ(save.title, "Set Name for joined Map-Data-File");
  EXPECT_EQ(save.prompt, "enter name for the joined file.");
  EXPECT_EQ(save.actionCaption, "Save");
  EXPECT_EQ(save.suggestedName, "Map1-joined");
  EXPECT_EQ(save.folder, dir.path());
}

TEST_F(DataJoinTest, EachPastedTileLandsWhereTheOffsetPutsIt) {
  struct Case {
    int W1, H1, W2, H2, left, top;
  };
  const Case cases[] = {
      {3, 3, 3, 3, 0, 0},    // same size
      {4, 4, 3, 3, 2, 2},    // cut at the right and at the bottom
      {4, 3, 3, 2, 2, 0},    // wider than the room to the right
      {4, 4, 2, 3, 1, 2},    // taller than the room below
      {4, 4, 3, 3, -1, -2},  // partly left of and above the first map
      {5, 5, 3, 3, -3, 0},   // wholly left of it
      {3, 3, 2, 2, 3, 0},    // past the right edge
      {3, 3, 2, 2, 0, 3},    // past the bottom edge
      {3, 3, 0, 2, 0, 0},    // a second map without columns
      {1, 4, 2, 2, 0, 1},    // a first map one column wide
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W1 << "x" << c.H1 << " " << c.W2 << "x" << c.H2 << " at " << c.left << ","
                                    << c.top);
    auto lines = linesOf(run(gridFile(2, c.W1, c.H1, "A"), gridFile(2, c.W2, c.H2, "B"), c.left, c.top));
    std::vector<std::string> tiles;
    for (int n = 0; n < c.W1 * c.H1; ++n) {
      const int x = n % c.W1 - c.left, y = n / c.W1 - c.top;
      const bool pasted = x >= 0 && x < c.W2 && y >= 0 && y < c.H2;
      tiles.push_back(std::to_string(n) + (pasted ? "\tB" + std::to_string(y * c.W2 + x) : "\tA" + std::to_string(n)));
    }
    tiles.push_back("#");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), tiles);
    EXPECT_EQ(lines[1], std::to_string(c.W1) + " X Max");
  }
}

TEST_F(DataJoinTest, SecondFileTilesAreTakenInFileOrderAndRowsLineUpByTheirIndex) {
  // Tile 1 of the 3 x 2 second map is missing: the pasted lines follow the file, and the skip past
  // the first map's right edge counts by the pasted line's own index, which lines the next row up.
  // A file that lacks a tile line its head names degrades the result, as in every map data engine,
  // and the look before the dialog knows it.
  const std::string first = "41\r2 X Max\r2 Y Max\rIdx\r&\r0\ta0\r1\ta1\r2\ta2\r3\ta3\r#\r";
  const std::string second = "41\r3 X Max\r2 Y Max\rIdx\r&\r0\tb0\r2\tb2\r3\tb3\r4\tb4\r5\tb5\r#\r";
  EXPECT_EQ(run(first, second, 0, 0), "41\r2 X Max\r2 Y Max\rIdx\r&\r0\tb0\r1\tb2\r2\tb3\r3\tb4\r#\r");
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{lacksSentence(dir.file("second"), "1 of the 6 tile lines its head names")});
  EXPECT_FALSE(dialogs.requests.back().request.offersReplacing);
  dialogs.messages.clear();
  // Three of four tile lines: the second file's "#" and its records are never pasted as tiles; the
  // tile they would take keeps the first file's line, and the run says so of a file that did not end
  // early but lacks a tile line its head names.
  std::filesystem::remove(dir.file("out"));
  auto lines = linesOf(run(gridFile(2, 3, 3, "A"), gridFile(2, 2, 2, "B", {"3\tB record", "#"}, 3), 0, 0));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 10),
            (std::vector<std::string>{"0\tB0", "1\tB1", "2\tA2", "3\tB2", "4\tA4"}));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{lacksSentence(dir.file("second"),
                                                   "1 of the 4 tile lines its head names, and 1 tile of "
                                                   "the paste region kept the first file's line")});
}

// A second file that holds all the tile lines its head names, but not numbered in order from 0 (here
// numbered not at all): past the first map's right edge the join skips the rest of a row by the pasted
// line's number, so its tile lines run out before the paste region is filled. The look before the
// dialog pastes as the run does: it offers no replacing, the file that stood stays, and the message
// says what is true of the second file.
TEST_F(DataJoinTest, ASecondFileNumberedOutOfOrderIsSaidAndKnownBeforeTheDialog) {
  std::string second = "41 B map\r3 X Max\r3 Y Max\r&\r";
  for (int i = 0; i < 9; ++i) second += "\tB" + std::to_string(i) + "\r";
  second += "#\r";
  writeFile(dir.file("out"), "earlier");
  EXPECT_EQ(run(gridFile(2, 2, 3, "A"), second, 0, 0), "earlier");
  EXPECT_FALSE(dialogs.requests.back().request.offersReplacing);
  const std::string said = "input file \"" + dir.file("second") +
                           "\" does not number its tile lines in order from 0: skipped by their "
                           "numbers past the first map's right edge, they ran out, and 1 tile of the paste region "
                           "kept the first file's line.";
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{said + keptExistingSentence(dir.file("out"))});
  // Where no file stands, the result goes there: rows 0 and 1 pasted, row 2's last tile the first file's.
  dialogs.messages.clear();
  std::filesystem::remove(dir.file("out"));
  const auto lines = linesOf(run(gridFile(2, 2, 3, "A"), second, 0, 0));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
            (std::vector<std::string>{"0\tB0", "1\tB1", "2\tB4", "3\tB5", "4\tB8", "5\tA5", "#"}));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{said});
}

TEST_F(DataJoinTest, ASecondFileEndingBeforeThePasteIsDoneIsSaid) {
  // 2 x 2 pasted over 3 x 3, but the second file ends after its first tile line.
  const std::string second = "41 B map\r2 X Max\r2 Y Max\rB heading\r&\r0\tB0\r";
  const std::string joined = "41 A map\r3 X Max\r3 Y Max\rA heading\r&\r0\tB0\r1\tA1\r2\tA2\r3\tA3\r4\tA4\r"
                             "5\tA5\r6\tA6\r7\tA7\r8\tA8\r#\r";
  const std::string report =
      endedEarlySentence(dir.file("second"), "3 tiles of the paste region kept the first file's line");
  EXPECT_EQ(run(gridFile(2, 3, 3, "A"), second, 0, 0), joined);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{report});
  // Over an existing file the degraded result is given up.
  dialogs.messages.clear();
  writeFile(dir.file("out"), "earlier");
  EXPECT_EQ(run(gridFile(2, 3, 3, "A"), second, 0, 0), "earlier");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{report + keptExistingSentence(dir.file("out"))});
}

TEST_F(DataJoinTest, FormsAndLineEnds) {
  // A CC2 second file with CR LF line ends joins a CC2 first file without a warning.
  std::string second = gridFile(2, 1, 1, "B");
  std::string crlf;
  for (char ch : second) crlf += ch == '\r' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(run(gridFile(2, 1, 1, "A"), crlf, 0, 0), "41 A map\r1 X Max\r1 Y Max\rA heading\r&\r0\tB0\r#\r");
  EXPECT_TRUE(dialogs.messages.empty());

  // Forms that differ: a warning, then the first file's form; the second file's head is skipped.
  const std::string warning = "Warning: file formats of the two input files are different. Perhaps you haven't "
                              "choosed map DATA file(s) at all. Output result may be damaged.";
  EXPECT_EQ(run(gridFile(2, 1, 2, "A"), gridFile(3, 1, 1, "B"), 0, 1),
            "41 A map\r1 X Max\r2 Y Max\rA heading\r&\r0\tA0\r1\tB0\r#\r");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{warning});

  // A first file of no form: CR LF, two blanks, no extra lines.
  dialogs.messages.clear();
  EXPECT_EQ(run("xx first\r1 X Max\r1 Y Max\r&\r0\ta\r#\r", gridFile(2, 1, 1, "B"), 5, 5),
            "   first\r\n1 X Max\r\n1 Y Max\r\n&\r\n0\ta\r\n#\r\n");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{warning});
}

TEST_F(DataJoinTest, FirstFileEndingEarly) {
  const std::string ended = "unexpected end of first input file. " + endedEarlySentence(dir.file("Map1"), kNoTileLines);
  // An empty first file: the second file's header text behind two blanks, LF line ends, sizes 0.
  EXPECT_EQ(run("", gridFile(3, 1, 1, "B"), 0, 0), "   B map\n0 X Max\n0 Y Max\n");
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"Warning: file formats of the two input files are different. Perhaps you "
                                      "haven't choosed map DATA file(s) at all. Output result may be damaged.",
                                      ended}));
  // A CC3+ first file that ends after line 1: an empty extra line, sizes 0, and as the second and
  // third extra lines what the second file's reads left in the current line.
  dialogs.messages.clear();
  std::filesystem::remove(dir.file("out"));
  EXPECT_EQ(run("10 short\r\n", gridFile(3, 1, 1, "B"), 0, 0),
            "10 short\r\n\r\n0 X Max\r\n0 Y Max\r\nB second\r\nB third\r\n");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{ended});
  std::filesystem::remove(dir.file("out"));
  EXPECT_EQ(run("10 a\r\nE1\r\n2 X Max\r\n1 Y Max\r\n",
                "10 b\r\nF1\r\n2 X Max\r\n1 Y Max\r\nF2\r\nF3\r\n&\r\n0\tx\r\n#\r\n", 0, 0),
            "10 a\r\nE1\r\n2 X Max\r\n1 Y Max\r\nF2\r\nF3\r\n");
  // A partial output never replaces a file that stood under the chosen name, and the message says so.
  dialogs.messages.clear();
  writeFile(dir.file("out"), "earlier");
  EXPECT_EQ(run("10 short\r\n", gridFile(3, 1, 1, "B"), 0, 0), "earlier");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{ended + keptExistingSentence(dir.file("out"))});
}

// A head with a side below 1 names no tiles: its join is whole, whatever the two sides multiply to,
// and replaces the file the user chose.
TEST_F(DataJoinTest, AHeadWithNegativeSidesNamesNoTiles) {
  const std::string first = "41 A map\r-2 X Max\r-3 Y Max\rA heading\r&\r0\tA0\r1\tA1\r#\r";
  writeFile(dir.file("out"), "earlier");
  EXPECT_EQ(run(first, gridFile(2, 2, 2, "B"), 0, 0),
            "41 A map\r-2 X Max\r-3 Y Max\rA heading\r&\r0\tA0\r1\tA1\r#\r");
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
  EXPECT_TRUE(dialogs.requests.back().request.offersReplacing);
  EXPECT_EQ(ctx.progress["ProgressBarJoin"].maximum, 0);
}

TEST_F(DataJoinTest, CancelledChoicesEndSilentlyAndUnusableOnesAreNamed) {
  writeFile(dir.file("a.TXT"), gridFile(3, 1, 1, "A"));
  // Cancel at each of the three dialogs, and a folder or a missing file as an input.
  dialogs.cancel();
  DataJoin(ctx, 0, 0);
  dialogs.answer(dir.file("a.TXT"));
  dialogs.answer(dir.path());
  DataJoin(ctx, 0, 0);
  dialogs.answer(dir.file("missing"));
  DataJoin(ctx, 0, 0);
  dialogs.answer(dir.file("a.TXT"));
  dialogs.answer(dir.file("a.TXT"));
  dialogs.cancel();
  DataJoin(ctx, 0, 0);
  EXPECT_EQ(dialogs.requests.size(), 7u);
  EXPECT_EQ(dialogs.requests.back().request.suggestedName, "a-joined.txt");
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{cannotReadMessage(FileItem(dir.path()), FileProblem::Folder),
                                      cannotReadMessage(FileItem(dir.file("missing")), FileProblem::Missing)}));
  EXPECT_EQ(FileItem(dir.path()).count(), 1);
}

}  // namespace
}  // namespace wendrake
