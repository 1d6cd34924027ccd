// The battle conversion: the battle file's header test and lines, and the three files it writes.
#include "scenarios/battleconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "common/enginesteps.h"
#include "scenariofixture.h"
#include "support/disks.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kObjectiveCaption = "\t\t// Name, Location (X, Y) and Value of Objective";
const std::string kDefaultObjective = "None\t0\t0\t0" + kObjectiveCaption;

// A battle file: title, header ID, map number, team lines, lines before "&", the grid rows and
// their "#", then the objective lines.
struct Battle {
  std::string title = "Bridge at Son";
  std::string header = "41\tBattlemaker";
  std::string map = "7 the map";
  std::string allied = "12 -1 7";
  std::string axis = "3";
  std::vector<std::string> grid = {"0\t2\t0\t1", "1\t2\t0\t1"};
  bool closeGrid = true;
  std::vector<std::string> objectives = {"Bridge\t3\t4\t20", "Church\t5\t6\t40", "None\t0\t0\t0", "None\t0\t0\t0",
                                         "None\t0\t0\t0",   "None\t0\t0\t0",   "None\t0\t0\t0", "None\t0\t0\t0",
                                         "None\t0\t0\t0",   "None\t0\t0\t0"};

  std::string bytes(const std::string& eol = "\r") const {
    std::vector<std::string> lines{title, header, map, allied, axis, "Mega-X\t1\t2\t3", "&\tMega-Y"};
    lines.insert(lines.end(), grid.begin(), grid.end());
    if (closeGrid) lines.push_back("#");
    lines.insert(lines.end(), objectives.begin(), objectives.end());
    return joinLines(lines, eol);
  }
};

class BattleConvert : public ScenarioEngineTest {
 protected:
  void SetUp() override {
    ScenarioEngineTest::SetUp();
    std::filesystem::create_directory(out());
  }
  std::string out() const { return dir.file("result"); }
  std::string output(const std::string& name) const { return readFile(out() + "/" + name); }
  // Converts the battle file's bytes into the folder "result".
  void convert(const std::string& bytes) {
    answer(put("battle", bytes), out());
    BattleConvertCC2(ctx);
  }
  std::vector<std::string> scenarioLines() const { return linesOf(output("Scenario")); }
};

TEST_F(BattleConvert, DialogsAndUnusableChoices) {
  Battle b;
  const std::string battle = put("My Battle", b.bytes());
  answer(battle, out());
  BattleConvertCC2(ctx);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(request(0).title, "Select CC2-Battlemaker-File for Conversion");
  EXPECT_EQ(request(0).prompt, "select a  CC2-Battlemaker-file to convert it into Scenario/AlOOB/AxOOB-files.");
  EXPECT_EQ(request(0).actionCaption, "Select");
  EXPECT_EQ(request(0).filter, "special/any");
  EXPECT_EQ(dialogs.requests[1].kind, DialogKind::Folder);
  EXPECT_EQ(request(1).title, "Select Folder for resulting CC2-files");
  EXPECT_EQ(request(1).prompt, "select a folder to store the new CC2-Scenario/AlOOB/AxOOB-files in.");
  EXPECT_EQ(request(1).actionCaption, "Select");
  EXPECT_EQ(request(1).suggestedName, "My Battle-Battle Folder");
  EXPECT_EQ(request(1).folder, dir.path());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(fileExists(out() + "/Scenario"));

  std::filesystem::remove_all(out());
  std::filesystem::create_directory(out());
  dialogs.cancel();
  BattleConvertCC2(ctx);
  dialogs.answer(dir.path());  // a folder as the battle file
  BattleConvertCC2(ctx);
  answer(battle, battle);  // a file as the folder
  BattleConvertCC2(ctx);
  dialogs.answer(battle);
  dialogs.cancel();
  BattleConvertCC2(ctx);
  answer(battle, dir.file("missing"));  // a folder that is not there
  BattleConvertCC2(ctx);
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  cannotReadMessage(FileItem(dir.path()), FileProblem::Folder),
                                  cannotWriteIntoMessage(FileItem(battle), FileProblem::NotAFolder),
                                  cannotWriteIntoMessage(FileItem(dir.file("missing")), FileProblem::Missing)}));
  EXPECT_TRUE(std::filesystem::is_empty(out()));
}

TEST_F(BattleConvert, NeverReplacesItsOwnInput) {
  Battle b;
  for (const std::string name : {"Scenario", "AlOOB", "AxOOB"}) {
    const std::string folder = dir.file("own " + name);
    std::filesystem::create_directory(folder);
    const std::string battle = put("own " + name + "/" + name, b.bytes());
    dialogs.messages.clear();
    answer(battle, folder);
    BattleConvertCC2(ctx);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"the battle file \"" + battle + "\" would be replaced by the new file \"" +
                                       folder + "/" + name +
                                       "\": choose another folder for the new files. Nothing was "
                                       "written."});
    EXPECT_EQ(readFile(battle), b.bytes());
    EXPECT_EQ(FileItem(folder).count(), 1) << name;  // nothing was written beside it
  }
}

TEST_F(BattleConvert, HeaderTest) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {"empty file", "", "invalid headerID length found."},
      {"ends right after the header ID", "Title\r41\r", "invalid headerID length found."},
      {"one character", "Title\r4\r7\r", "invalid headerID length found."},
      {"44", "Title\r44\r7\r", "no valid headerID found (should be 41)"},
      {"no line end at all", "Title 41 7", "invalid headerID length found."},
      {"a NUL byte in the header ID line",
       std::string("Title\r4\0"
                   "1\r7\r",
                   9),
       "invalid headerID length found. input file \"" + dir.file("battle") +
           "\" is no text from its line 2 on (a NUL byte stands in it)."},
      {"41 and more", "Title\r41xyz\r7\r", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    dialogs.requests.clear();
    std::filesystem::remove_all(out());
    std::filesystem::create_directory(out());
    dialogs.answer(put("battle", c.bytes));
    if (c.message.empty()) dialogs.answer(out());
    BattleConvertCC2(ctx);
    if (!c.message.empty()) {
      // Refused before the folder is asked for.
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
      EXPECT_EQ(dialogs.requests.size(), 1u);
      EXPECT_TRUE(std::filesystem::is_empty(out()));
    } else {
      // It passes, and is cut short after its map number line.
      EXPECT_EQ(
          dialogs.messages,
          std::vector<std::string>{endedEarlySentence(
              dir.file("battle"), "it lacks its Allied team line, its Axis team line and all ten objective lines")});
      EXPECT_TRUE(fileExists(out() + "/AxOOB"));
    }
  }
}

// Each of the three outputs needs its own part of the battle file: one whose part is cut short is
// degraded and never replaces a file, while the others are written as usual.
TEST_F(BattleConvert, ACutBattleFileKeepsTheOutputsItCannotFill) {
  Battle b;
  b.objectives.resize(3);
  const std::string noObjectives = b.bytes();
  const std::string full = Battle().bytes();
  const std::string noAxisLine = full.substr(0, full.find("3\rMega-X"));
  struct Case {
    const char* what;
    std::string bytes;
    const char* lacking;
    std::vector<std::string> kept;
    int64_t noTextFrom = 0;  // the line the reader gives up on, where it does
  };
  Battle nul;
  nul.objectives[3] = std::string("None\t0\0\t0\t0", 11);
  const Case cases[] = {
      {"after three objective lines", noObjectives, "7 of its ten objective lines", {"Scenario"}},
      {"before the Axis team line", noAxisLine, "its Axis team line and all ten objective lines",
       {"Scenario", "AxOOB"}},
      {"a NUL byte in the fourth objective line", nul.bytes(), "7 of its ten objective lines", {"Scenario"}, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"Scenario", "AlOOB", "AxOOB"}) writeFile(out() + "/" + name, "earlier");
    dialogs.messages.clear();
    convert(c.bytes);
    const std::string battle = dir.file("battle");
    const std::string said =
        c.noTextFrom ? noTextSentence(battle, TextEnd::NulByte, c.noTextFrom, std::string("it lacks ") + c.lacking)
                     : endedEarlySentence(battle, std::string("it lacks ") + c.lacking);
    std::string expected = said;
    for (const std::string& name : c.kept) expected += keptExistingSentence(out() + "/" + name);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{expected});
    for (const char* name : {"Scenario", "AlOOB", "AxOOB"}) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
      EXPECT_EQ(output(name) == "earlier", kept) << name;
    }
    // Into an empty folder all three are written, and the message says what is missing.
    std::filesystem::remove_all(out());
    std::filesystem::create_directory(out());
    dialogs.messages.clear();
    convert(c.bytes);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{said});
    EXPECT_EQ(FileItem(out()).count(), 3);
  }
}

TEST_F(BattleConvert, ScenarioOfTwelveGridLinesInEveryLineEnd) {
  Battle b;
  b.grid.clear();
  for (int r = 0; r < 11; ++r) b.grid.push_back(std::to_string(r) + "\t2\t0\t1");
  b.objectives = {"Bridge\t3\t4\t20", "", "Church\t5\t6\t40"};
  for (int i = 0; i < 7; ++i) b.objectives.push_back("o" + std::to_string(i));
  b.objectives.push_back("after the tenth");
  std::string first;
  for (const char* eol : {"\r", "\n", "\r\n"}) {
    convert(b.bytes(eol));
    const std::string scenario = output("Scenario");
    if (first.empty()) first = scenario;
    EXPECT_EQ(scenario, first);
  }
  EXPECT_EQ(first.find('\n'), std::string::npos);
  auto lines = linesOf(first);
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[0], "44\t\t\t\t\t// Version");
  EXPECT_EQ(lines[1], "Map7\t\t\t\t\t// Map name; created from battle: Bridge at Son");
  EXPECT_EQ(lines[2], "Bridge\t3\t4\t20" + kObjectiveCaption);
  EXPECT_EQ(lines[3], kObjectiveCaption);
  EXPECT_EQ(lines[11], "o6" + kObjectiveCaption);
  EXPECT_EQ(lines[12], "0\t\t\t\t\t// Bridge Blow Time");
  EXPECT_EQ(lines[13], "0\t\t\t\t\t// Side to use for initial setup");
  EXPECT_EQ(lines[14], "Allied Starting Setup");
  EXPECT_EQ(lines[15], "Mega-X\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18");
  EXPECT_EQ(lines[16], "& Mega-Y\t\t\t\t\tMega-Tile Setup (1- Allied, 2-Axis, 0 - None)");
  EXPECT_EQ(lines[17], "0\t2\t0\t1");
  EXPECT_EQ(lines[28], "#");
  EXPECT_EQ(lines[29], "Axis Starting Setup");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 32, lines.end()),
            std::vector<std::string>(lines.begin() + 17, lines.begin() + 29));
}

TEST_F(BattleConvert, GridBlocksThatRunLongOrEndEarly) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t gridLines;        // in each block, "#" included
    const char* objective1;  // objective line 1 without its caption
  };
  Battle longGrid;
  longGrid.grid.clear();
  for (int r = 0; r < 45; ++r) longGrid.grid.push_back(std::to_string(r) + "\t1");
  Battle openGrid = longGrid;
  openGrid.grid.resize(5);
  openGrid.closeGrid = false;
  openGrid.objectives.clear();
  const Case cases[] = {
      {"45 rows", longGrid.bytes(), 41, "Bridge\t3\t4\t20"},
      {"ends inside the grid", openGrid.bytes(), 6, "None\t0\t0\t0"},
      {"no \"&\" line", "T\r41\r7\r1\r2\rno grid here\r", 1, "None\t0\t0\t0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A file cut short never replaces an earlier Scenario: each case writes into an empty folder.
    std::filesystem::remove_all(out());
    std::filesystem::create_directory(out());
    convert(c.bytes);
    auto lines = scenarioLines();
    ASSERT_EQ(lines.size(), 20 + 2 * c.gridLines);
    EXPECT_EQ(lines[2], c.objective1 + kObjectiveCaption);
    EXPECT_EQ(lines[16 + c.gridLines], "#");
    EXPECT_EQ(lines.back(), "#");
    EXPECT_TRUE(fileExists(out() + "/AlOOB"));
  }
  convert(longGrid.bytes());
  EXPECT_EQ(scenarioLines()[17 + 39], "39\t1");
  // Objectives past the end of the file take the default; the others stay as they are.
  std::filesystem::remove_all(out());
  std::filesystem::create_directory(out());
  longGrid.objectives.resize(2);
  convert(longGrid.bytes());
  EXPECT_EQ(scenarioLines()[3], "Church\t5\t6\t40" + kObjectiveCaption);
  EXPECT_EQ(scenarioLines()[4], kDefaultObjective);
  EXPECT_EQ(scenarioLines()[11], kDefaultObjective);
}

TEST_F(BattleConvert, OrderOfBattleFiles) {
  const std::string head = "41\t\t\t\t\t// Version\r44\t9\t17\t13\t\t// Date of reinforcements\rTeam\t\t\tForced Setup\r"
                           "Class\tRank\tMega-X\tMega-Y\tDirection\tMap\r&\r";
  Battle b;
  b.allied = " \t 12 \t\t-1  007 abc -25 12b";
  b.axis = "";
  convert(b.bytes());
  EXPECT_EQ(output("AlOOB"), head + "12\t4\t-1\t-1\t-1\t-1\t\r007\t4\t-1\t-1\t-1\t-1\t\rabc\t4\t-1\t-1\t-1\t-1\t\r"
                                    "12b\t4\t-1\t-1\t-1\t-1\t\r@\r");
  EXPECT_EQ(output("AxOOB"), head + "@\r");
  EXPECT_EQ(output("AxOOB").size(), 119u);

  // 401 words: the first 400 make team lines.
  std::string words;
  for (int i = 1; i <= 401; ++i) words += std::to_string(i) + " ";
  b.allied = words;
  b.axis = "5";
  convert(b.bytes("\r\n"));
  auto lines = linesOf(output("AlOOB"));
  ASSERT_EQ(lines.size(), 406u);
  EXPECT_EQ(lines[404], "400\t4\t-1\t-1\t-1\t-1\t");
  EXPECT_EQ(lines[405], "@");
  EXPECT_EQ(output("AxOOB"), head + "5\t4\t-1\t-1\t-1\t-1\t\r@\r");  // replaced, CR alone
}

TEST_F(BattleConvert, AFileThatCannotBeWrittenDoesNotStopTheOthers) {
  std::filesystem::create_directory(out() + "/AlOOB");
  convert(Battle().bytes());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"new AlOOB-file cannot be created. \"" + out() +
                                                       "/AlOOB\": it is a folder, not a file."});
  EXPECT_TRUE(std::filesystem::is_directory(out() + "/AlOOB"));
  EXPECT_EQ(scenarioLines().size(), 26u);
  EXPECT_EQ(output("AxOOB").substr(output("AxOOB").size() - 19), "3\t4\t-1\t-1\t-1\t-1\t\r@\r");
}

// A battle's three files are a set like any other. Over an earlier battle on a disk with room for
// its largest file alone, a file that finds the disk full has the files before it take their names
// first, which frees the earlier ones, and is written then: as one file at a time did, never "the
// disk is full".
TEST_F(BattleConvert, OverAnEarlierBattleOnANearlyFullDiskEachFileFindsTheRoomTheOneBeforeFreed) {
  const Battle b;
  convert(b.bytes());
  ASSERT_TRUE(dialogs.messages.empty());
  std::map<std::string, std::string> expected;
  int64_t largest = 0;
  for (const char* name : {"Scenario", "AlOOB", "AxOOB"}) {
    expected[name] = output(name);
    largest = std::max(largest, roomOf(int64_t(expected[name].size())));
  }
  std::filesystem::remove_all(out());
  SmallDisk disk(out(), "1m");
  if (!disk.mounted())
    GTEST_SKIP() << "no memory file system can be mounted here (" << std::strerror(disk.error())
                 << "); it takes root's rights";
  // The earlier battle's files are as large as the new ones, which take no more room in all.
  for (const auto& [name, bytes] : expected) writeFile(out() + "/" + name, std::string(bytes.size(), 'e'));
  ASSERT_GT(disk.free(), largest);
  writeFile(out() + "/filler", std::string(size_t(disk.free() - largest), 'x'));
  ASSERT_EQ(disk.free(), largest);
  convert(b.bytes());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{});
  for (const auto& [name, bytes] : expected) EXPECT_TRUE(output(name) == bytes) << name << " does not hold its bytes";
}

// Where one of the battle's files is a link to another of the three, the two are written in turn,
// the later over the earlier, as one file at a time wrote them: the battle's own file is never
// "another program's".
TEST_F(BattleConvert, FilesThatLinkToEachOtherAreWrittenInTurn) {
  const Battle b;
  convert(b.bytes());
  const std::string axis = output("AxOOB");
  for (const char* name : {"Scenario", "AlOOB"}) writeFile(out() + "/" + name, "earlier");
  std::filesystem::remove(out() + "/AxOOB");
  std::filesystem::create_symlink("AlOOB", out() + "/AxOOB");
  dialogs.messages.clear();
  convert(b.bytes());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{});
  EXPECT_EQ(scenarioLines().size(), 26u);
  EXPECT_TRUE(std::filesystem::is_symlink(out() + "/AxOOB"));
  EXPECT_EQ(output("AlOOB"), axis);
}

}  // namespace
}  // namespace wendrake
