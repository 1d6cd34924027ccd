// The scenario conversion's frame: dialogs, detection of the input form, the cut and the objective
// filter, the output file.
#include "scenarios/scenarioconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "scenarios/scenariocontent.h"
#include "scenariofixture.h"

namespace wendrake {
namespace {

using namespace test;

class ScenarioConvert : public ScenarioEngineTest {
 protected:
  // Converts `input` (written as "in") into "out" with the whole map kept; the output's bytes.
  std::string convert(const std::string& input, int32_t outFormat, Edges e = {-40, -1, -40, -1}) {
    answer(put("in", input), dir.file("out"));
    ScenarioConvertShrink(ctx, -1, outFormat, e.left, e.right, e.top, e.bottom);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    return readFile(dir.file("out"));
  }
};

TEST_F(ScenarioConvert, DetectionByFirstBytesAndLength) {
  auto padded = [](std::string head, size_t length) {
    head.resize(length, 'x');
    return head;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int32_t form;
  };
  const Case cases[] = {
      {"empty", "", -1},
      {"BTD magic, 8717 bytes", padded(kBtdMagic, 8717), 4},
      {"BTD magic, 8718 bytes", padded(kBtdMagic, 8718), 5},
      {"BTD magic alone", kBtdMagic, 4},
      {"date line", "19990326\r\n0\r\n", 6},
      {"empty date line", "\r\n0\r\n", 6},
      {"four TABs", "\t\t\t\tx", 6},
      {"three TABs only", "\t\t\tx", 3},
      {"another year", "20000101\r\n", 3},
      {"\"44\" alone", "44", 2},
      {"one byte", "4", 3},
      {"NUL first", std::string("\0" "44", 3), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DetectScenarioForm(FileItem(put("in", c.bytes))), c.form);
  }
}

TEST_F(ScenarioConvert, CutRoundsEachEdgeToTheNearestDeploymentTile) {
  struct Case {
    int32_t x1, x2;  // elevation-tile edges, 1-based; 0 for empty edge lists
    int32_t first, last;
  };
  const Case cases[] = {
      {1, 57, 0, 18}, {2, 58, 0, 18}, {10, 30, 3, 9}, {1, 3, 0, 0}, {2, 4, 0, 0}, {3, 5, 1, 1},
      // Narrower than one deployment tile: the tile at the near edge stays.
      {1, 1, 0, 0}, {3, 4, 1, 1},
      {0, 0, 0, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + ".." + std::to_string(c.x2));
    const int32_t near = (c.x1 - 1) * 40, far = c.x2 * 40 - 1;
    ScenarioCut cut = scenarioCut(near, far, near, far);
    EXPECT_EQ(cut.CutLeft, c.first);
    EXPECT_EQ(cut.CutRight, c.last);
    EXPECT_EQ(cut.CutTop, c.first);
    EXPECT_EQ(cut.CutBottom, c.last);
    EXPECT_EQ(cut.CutColumns(), c.last - c.first + 1);
  }
}

TEST_F(ScenarioConvert, DialogsFollowTheButtonAndTheOutputForm) {
  const std::string input = put("Scen 7.txt", cc2ScenarioFile("Map", {}));
  struct Case {
    int32_t inFormat, outFormat;
    const char* prompt;
    const char* saveTitle;
    const char* suggested;
    const char* kind;
  };
  const Case cases[] = {
      {-1, 2, "select a CC scenario file for shrinking.", "Set Name for resulting CC2-Scenario-File",
       "Scen 7.txt-NEW CC2 Scenario", "TEXT"},
      {2, 6, "select a CC2-Scenario file for shrinking.", "Set Name for resulting CC6-BTD-File", "Scen 7.txt-NEW BTD",
       "CBTD"},
      {3, 2, "select a CC3 scenario file for shrinking.", "Set Name for resulting CC2-Scenario-File",
       "Scen 7.txt-NEW CC2 Scenario", "TEXT"},
      {4, 2, "select a CC4/CC5/CC:WaR/CC:TLD-*.btd file for shrinking.", "Set Name for resulting CC2-Scenario-File",
       "Scen 7.txt-NEW CC2 Scenario", "TEXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    dialogs.requests.clear();
    answer(input, dir.file("out"));
    ScenarioConvertShrink(ctx, c.inFormat, c.outFormat, -40, -1, -40, -1);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    const FileRequest& open = request(0);
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
    EXPECT_EQ(open.title, "Select Scenario-File for shrinking");
    EXPECT_EQ(open.prompt, c.prompt);
    EXPECT_EQ(open.actionCaption, "Select");
    EXPECT_EQ(open.filter, "special/any");
    const FileRequest& save = request(1);
    EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
    EXPECT_EQ(save.title, c.saveTitle);
    EXPECT_EQ(save.prompt, "enter name for the new file from shrinking.");
    EXPECT_EQ(save.actionCaption, "Save");
    EXPECT_EQ(save.suggestedName, c.suggested);
    EXPECT_EQ(save.folder, dir.path());
    // Whatever the button, the input is read as the CC2 scenario it is.
    const std::string out = readFile(dir.file("out"));
    EXPECT_EQ(out.substr(0, c.outFormat == 2 ? 2 : 8), c.outFormat == 2 ? "44" : "19990326");
    MacInfo info = readMacInfo(dir.file("out"));
    if (!info.type.empty()) {
      EXPECT_EQ(info.type, c.kind);
    }
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ScenarioConvert, CancelledChoicesEndSilentlyUnusableOnesAreNamed) {
  const std::string input = put("in", cc2ScenarioFile("Map", {}));
  writeFile(dir.file("out"), "old");
  dialogs.cancel();
  ScenarioConvertShrink(ctx, -1, 2, -40, -1, -40, -1);
  dialogs.answer(dir.path());  // a folder
  ScenarioConvertShrink(ctx, -1, 2, -40, -1, -40, -1);
  dialogs.answer(dir.file("missing"));
  ScenarioConvertShrink(ctx, -1, 2, -40, -1, -40, -1);
  EXPECT_EQ(dialogs.requests.size(), 3u);  // no save dialog after any of them
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  cannotReadMessage(FileItem(dir.path()), FileProblem::Folder),
                                  cannotReadMessage(FileItem(dir.file("missing")), FileProblem::Missing)}));
  dialogs.messages.clear();
  dialogs.answer(input);
  dialogs.cancel();
  ScenarioConvertShrink(ctx, -1, 2, -40, -1, -40, -1);
  EXPECT_EQ(dialogs.requests.size(), 5u);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(readFile(dir.file("out")), "old");
}

TEST_F(ScenarioConvert, UnrecognisedInputIsRefusedBeforeTheOutputIsAskedFor) {
  writeFile(dir.file("out"), "old scenario");
  for (const std::string& bytes : {std::string(), std::string("\0\0\0\0", 4)}) {
    dialogs.messages.clear();
    dialogs.requests.clear();
    dialogs.answer(put("in", bytes));
    ScenarioConvertShrink(ctx, -1, 2, -40, -1, -40, -1);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file empty or invalid data format found."});
    EXPECT_EQ(dialogs.requests.size(), 1u);  // no save dialog
    EXPECT_EQ(readFile(dir.file("out")), "old scenario");
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
}

// A scenario cut short never replaces a file, and the message names the input and the parts it
// lacks; parts the chosen writer does not use may be missing without harm.
TEST_F(ScenarioConvert, ACutInputIsSaidAndNeverReplacesAFile) {
  const std::string cc2 = cc2ScenarioFile("Map1", {cc2Objective("A", 1, 2, 20), cc2Objective("B", 3, 4, 30)});
  const std::string btd = btdFile(7, {objectiveRecord(1, 2, 60, "A")}, 10, "Name", "Allied", "Axis");
  const std::string zeroBtd = btdFile(0, {}, 10, "", "", "");
  const std::string longName = btdFile(7, {}, 10, "LongName", "Allied", "Axis");
  std::vector<std::string> records(9, objectiveRecord(1, 1, 60, "A"));
  records.push_back(objectiveRecord(200, 200, 60, "far"));  // outside every cut of a CC2 map
  const std::string farLast = btdFile(7, records, 10, "Name", "Allied", "Axis");
  std::string cc3(328, '\0');
  cc3.replace(0, 4, "Map3");
  cc3 += objectiveRecord(1, 2, 20, "A") + objectiveRecord(2, 3, 20, "B");
  const std::string text = "19990326\r\n4\r\n2\r\nA\t100\t1\t2\t0\r\nB\t100\t3\t4\t0\r\nName\r\nAllied\r\nAxis\r\n";
  // BTD text whose count line names 12 objectives where 11 lines follow (and nothing after them); the
  // objectives at `outside` lie beyond every cut of a CC2 map.
  auto twelveNamed = [](std::vector<int> outside, int lines = 11) {
    std::vector<std::string> objectives;
    for (int i = 0; i < lines; ++i) {
      const int at = std::find(outside.begin(), outside.end(), i) != outside.end() ? 200 : i + 1;
      objectives.push_back("Obj" + std::to_string(i) + "\t100\t" + std::to_string(at) + "\t" + std::to_string(at) + "\t1");
    }
    return joinLines({"19990326", "1", "12"}, "\r\n") + joinLines(objectives, "\r\n");
  };
  struct Case {
    const char* what;
    std::string input;
    int32_t outFormat;
    const char* lacking;  // "" for a complete result
    int64_t noTextFrom = 0;  // the line the reader gives up on, where it does
    std::string whole = {};  // the input with what it lacks, whose result a complete one equals
  };
  const std::string nul(1, '\0');
  std::string cc2Nul = cc2;
  cc2Nul.insert(cc2.find("\rB\t") + 2, nul);
  std::string textNul = text;
  textNul.insert(text.find("Allied") + 3, nul);
  const Case cases[] = {
      {"CC2 scenario cut in its objectives", cc2.substr(0, cc2.find("\rB\t") + 1), 2,
       "objectives and the bridge blow time and the side for the initial setup"},
      {"the same to BTD text, which needs the objectives only", cc2.substr(0, cc2.find("\rB\t") + 1), 6, "objectives"},
      {"CC2 scenario cut after its objectives, to BTD text", cc2.substr(0, cc2.find("Bridge") - 6), 6, ""},
      {"CC3 scenario cut in its second record", cc3.substr(0, cc3.size() - 5), 2, "objectives"},
      {"CC3 scenario cut in its map name", cc3.substr(0, 20), 6, "objectives"},
      {"CC4 BTD cut in its records", btd.substr(0, 100), 2, "objectives"},
      {"CC4 BTD cut in its Axis briefing, to BTD text", btd.substr(0, btd.size() - 4096 + 2), 6, "the Axis briefing"},
      {"the same, to a CC2 scenario, which has no briefings", btd.substr(0, btd.size() - 4096 + 2), 2, ""},
      {"CC4 BTD whose briefing ended with its 0 before the cut", btd.substr(0, btd.size() - 4000), 6, ""},
      // A record lacks only what no writer reads (bytes 30 and 31) or what the CC2 scenario leaves
      // out (the flag at 29); the map name's ninth byte is past the eight BTD text takes.
      {"CC4 BTD whose last record lacks its flag, to a CC2 scenario", zeroBtd.substr(0, 322), 2, ""},
      {"the same, to BTD text, which takes the flag", zeroBtd.substr(0, 322), 6,
       "an objective's flag, the BTD map name, the Allied briefing and the Axis briefing"},
      {"CC4 BTD whose last record lacks two unused bytes, to a CC2 scenario", zeroBtd.substr(0, 323), 2, ""},
      {"CC4 BTD whose last record lacks one unused byte, to BTD text", zeroBtd.substr(0, 324), 6,
       "the BTD map name, the Allied briefing and the Axis briefing"},
      {"CC4 BTD cut after the position of a record the cut drops", farLast.substr(0, 5 + 9 * 32 + 2), 2, ""},
      {"CC4 BTD cut after the map name bytes BTD text takes", longName.substr(0, 5 + 320 + 8), 6,
       "the Allied briefing and the Axis briefing"},
      {"BTD text cut in its objectives", text.substr(0, text.find("B\t")), 6,
       "objectives, the BTD map name, the Allied briefing and the Axis briefing"},
      {"BTD text without its Axis briefing", text.substr(0, text.find("Axis")), 6, "the Axis briefing"},
      {"BTD text without its briefings, to a CC2 scenario", text.substr(0, text.find("Allied")), 2, ""},
      // A NUL byte is said as such: the reader gives up on the text there.
      {"CC2 scenario with a NUL byte in an objective line", cc2Nul, 2,
       "objectives and the bridge blow time and the side for the initial setup", 4},
      {"BTD text with a NUL byte in its Allied briefing", textNul, 6, "the Allied briefing and the Axis briefing", 7},
      {"the same to a CC2 scenario, which has no briefings", textNul, 2, ""},
      // The CC2 scenario takes the first ten objectives kept: one missing after them costs it nothing.
      {"BTD text naming more objectives than it holds, after eleven were kept, to a CC2 scenario", twelveNamed({}), 2,
       "", 0, twelveNamed({}, 12)},
      {"the same with two of its eleven outside the cut, nine kept", twelveNamed({3, 7}), 2, "objectives"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    writeFile(dir.file("out"), "old scenario");
    answer(put("in", c.input), dir.file("out"));
    ScenarioConvertShrink(ctx, -1, c.outFormat, -40, -1, -40, -1);
    if (*c.lacking == 0) {
      EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
      EXPECT_NE(readFile(dir.file("out")), "old scenario");
      if (!c.whole.empty()) {
        EXPECT_EQ(readFile(dir.file("out")), convert(c.whole, c.outFormat));
      }
      continue;
    }
    const std::string ended = c.noTextFrom ? noTextSentence(dir.file("in"), TextEnd::NulByte, c.noTextFrom,
                                                            std::string("it lacks ") + c.lacking)
                                           : endedEarlySentence(dir.file("in"), std::string("it lacks ") + c.lacking);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{ended + keptExistingSentence(dir.file("out"))});
    EXPECT_EQ(readFile(dir.file("out")), "old scenario");
    // Where no file stood the degraded result is written, and said to be so.
    std::filesystem::remove(dir.file("out"));
    answer(dir.file("in"), dir.file("out"));
    ScenarioConvertShrink(ctx, -1, c.outFormat, -40, -1, -40, -1);
    EXPECT_EQ(dialogs.messages.back(), ended);
    EXPECT_EQ(DetectScenarioForm(FileItem(dir.file("out"))), c.outFormat);
  }
}

// A near edge past the last tile of a whole map with an open far edge still keeps one row and one
// column, as every cut narrower than a deployment tile does.
TEST_F(ScenarioConvert, AnOpenFarEdgeKeepsOneTilePastTheNearOne) {
  EXPECT_EQ(scenarioCut(-1, -1, 2279, -1).CutRows(), 1);
  EXPECT_EQ(scenarioCut(2280, -1, 0, 359).CutColumns(), 1);
  answer(put("in", "\r\n"), dir.file("rows"));
  ScenarioConvertShrink(ctx, 4, 2, -1, -1, 2279, -1);
  auto lines = linesOf(readFile(dir.file("rows")));
  ASSERT_EQ(lines.size(), 24u);  // 22 lines and one row in each setup block
  EXPECT_EQ(lines[17], "0\t" + joinLines(std::vector<std::string>(9, "2"), "\t") + "0\t0\t" +
                           joinLines(std::vector<std::string>(7, "1"), "\t") + "1");
  answer(put("in", "44\r"), dir.file("columns"));
  ScenarioConvertShrink(ctx, -1, 2, 2280, -1, 0, 359);
  lines = linesOf(readFile(dir.file("columns")));
  EXPECT_EQ(lines[15], "Mega-X\t1");
  EXPECT_EQ(lines[17], "0\t0");  // one cell in the one column
}

TEST_F(ScenarioConvert, AnOutputThatCannotBeCreatedIsReported) {
  answer(put("in", cc2ScenarioFile("Map", {})), dir.file("no such folder/out"));
  ScenarioConvertShrink(ctx, -1, 2, -40, -1, -40, -1);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(FileItem(dir.file("no such folder/out")), FileProblem::Missing)});
}

TEST_F(ScenarioConvert, ChoosingTheInputAsOutputReplacesItWhole) {
  const std::string input = put("in", cc2ScenarioFile("Same", {cc2Objective("A", 1, 2, 20)}));
  answer(input, input);
  ScenarioConvertShrink(ctx, -1, 6, -40, -1, -40, -1);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(readFile(input), "19990326\r\n0\r\n1\r\nA\t100\t1\t2\t-1\r\nMapName0\r\nAllied briefing text here.\r\n"
                             "Axis briefing text here.\r\n");
}

// The filter is tested on BTD text, the one form that can hold more than 16 objectives.
TEST_F(ScenarioConvert, FilterKeepsBoundsInclusiveAndAtMostOneHundred) {
  std::vector<std::string> objectives = {"left\t50\t3\t5\t1",   "right\t50\t9\t5\t1", "top\t50\t5\t2\t1",
                                         "bottom\t50\t5\t8\t1", "out L\t50\t2\t5\t1", "out R\t50\t10\t5\t1",
                                         "out T\t50\t5\t1\t1",  "out B\t50\t5\t9\t1", "half\t50\t2.5\t5\t1"};
  // Columns 10..30 of elevation tiles give deployment tiles 3..9; rows 7..27 give 2..8.
  const Edges cut{360, 1199, 240, 1079};
  std::string out = convert(joinLines({"19990326", "4", std::to_string(objectives.size())}, "\r\n") +
                                joinLines(objectives, "\r\n") + "name\r\nA\r\nB\r\n",
                            6, cut);
  EXPECT_EQ(out, "19990326\r\n4\r\n4\r\nleft\t50\t0\t3\t1\r\nright\t50\t6\t3\t1\r\ntop\t50\t2\t0\t1\r\n"
                 "bottom\t50\t2\t6\t1\r\nname\r\nA\r\nB\r\n");

  std::vector<std::string> many;
  for (int i = 0; i < 105; ++i) many.push_back("o" + std::to_string(i) + "\t100\t1\t1\t0");
  out = convert(joinLines({"19990326", "0", "105"}, "\r\n") + joinLines(many, "\r\n") + "n\r\na\r\nb\r\n", 6);
  auto lines = linesOf(out);
  ASSERT_EQ(lines.size(), 106u);
  EXPECT_EQ(lines[2], "100");
  EXPECT_EQ(lines[102], "o99\t100\t1\t1\t0");
  EXPECT_EQ(lines[103], "n");  // the five beyond the hundredth are dropped, the rest still read
}

}  // namespace
}  // namespace wendrake
