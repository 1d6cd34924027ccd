// The map window's scenario buttons and battle button: which conversion each makes for each
// output format row, and the kept rectangle it passes.
#include "mapwindowfixture.h"
#include "support/mapfixtures.h"

namespace wendrake {
namespace {

using test::linesOf;
using test::readFile;
using test::writeFile;

class ScenarioButtons : public test::MapWindowFixture {
 protected:
  // Writes a CR-delimited scenario with two objective lines, Far at X 5, Y 5 and Near at X 1, Y 0,
  // and returns its path.
  std::string scenario() {
    std::string s = "44\tVersion\rMap 4\tMap Name\r";
    s += "Far\t\t5\t5\t20\tcaption\r";
    s += "Near\t\t1\t0\t30\tcaption\r";
    writeFile(dir.file("scen"), s);
    return dir.file("scen");
  }
};

TEST_F(ScenarioButtons, EachOutputRowMakesItsCall) {
  // One table row per button and one entry per output format row; an empty entry means that row
  // makes no call.
  struct Call {
    const char* prompt;     // the open dialog's kind text; nullptr: no call
    const char* saveTitle;  // names the output form
  };
  const char* const toCC2 = "Set Name for resulting CC2-Scenario-File";
  const char* const toBTD = "Set Name for resulting CC6-BTD-File";
  struct Case {
    const char* button;
    std::array<Call, 4> rows;
  };
  const Case cases[] = {
      {"PushButtonShrinkScenario", {{{"CC scenario", toCC2}, {"CC scenario", toCC2}, {}, {}}}},
      {"PushButtonScenarioConvert3to2", {{{}, {"CC3 scenario", toCC2}, {}, {}}}},
      {"PushButtonScenarioConvert4to2", {{{}, {"CC4/CC5/CC:WaR/CC:TLD-*.btd", toCC2}, {}, {}}}},
      {"PushButtonShrinkBTD", {{{"CC scenario", toBTD}, {"CC scenario", toCC2}, {}, {"CC scenario", toBTD}}}},
      {"PushButtonScenarioConvert2to6", {{{}, {}, {}, {"CC2-Scenario", toBTD}}}},
  };
  const std::string input = scenario();
  for (const auto& c : cases) {
    for (int row = 0; row < 4; ++row) {
      SCOPED_TRACE(std::string(c.button) + " row " + std::to_string(row));
      dialogs.requests.clear();
      popup("PopupMenuOutputFormat")->setSelectedRow(row);
      const Call& call = c.rows[size_t(row)];
      if (call.prompt) {
        // The open dialog gets the scenario and the save dialog is cancelled, so each call shows
        // its two requests without writing a file.
        dialogs.answer(input);
        dialogs.cancel();
      }
      // Enabled by hand because these buttons start disabled and no map is checked in this test.
      button(c.button)->setEnabled(true);
      ASSERT_TRUE(button(c.button)->push());
      if (!call.prompt) {
        EXPECT_TRUE(dialogs.requests.empty());
        continue;
      }
      ASSERT_EQ(dialogs.requests.size(), 2u);
      // Every button words its open prompt as "for shrinking", whichever conversion it makes.
      EXPECT_EQ(dialogs.requests[0].request.prompt, std::string("select a ") + call.prompt + " file for shrinking.");
      EXPECT_EQ(dialogs.requests[1].request.title, call.saveTitle);
    }
  }
  EXPECT_TRUE(dialogs.messages.empty());
  // No answer is left over, so each listed row used both queued answers and no other row opened a
  // dialog.
  EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_F(ScenarioButtons, TheKeptRectangleBecomesTheCut) {
  // Without a checked map the edge lists are empty: the whole 19 x 19 deployment tiles.
  const std::string input = scenario();
  dialogs.answer(input);
  dialogs.answer(dir.file("whole"));
  w->PushButtonShrinkScenario_Action();
  // The output has 22 lines plus two for each kept deployment row: 19 rows here, and 6 in the cut
  // below.
  auto lines = linesOf(readFile(dir.file("whole")));
  ASSERT_EQ(lines.size(), 22u + 2 * 19);
  // The objective keeps its place and value, but its caption is rewritten.
  EXPECT_EQ(lines[2], "Far\t\t5\t5\t20\tName, Location (X, Y) and Value of Objective");

  checkOnPage1(test::mapFile(2, 57, 57));
  popup("PopupMenuLeft")->choose(3);     // elevation tiles 4 to 57: deployment tiles 1 to 18
  popup("PopupMenuBottom")->choose(17);  // rows 1 to 18: deployment tiles 0 to 5
  dialogs.answer(input);
  dialogs.answer(dir.file("cut"));
  ASSERT_TRUE(button("PushButtonShrinkScenario")->push());
  // The stored rectangle is 1-based: columns 4 to 57 and rows 1 to 18.
  EXPECT_EQ((std::array{w->state().x1, w->state().x2, w->state().y1, w->state().y2}), (std::array{4, 57, 1, 18}));
  lines = linesOf(readFile(dir.file("cut")));
  ASSERT_EQ(lines.size(), 22u + 2 * 6);
  // The cut starts at deployment column 1, so each X drops by one (5 to 4, 1 to 0); it starts at
  // deployment row 0, so Y stays.
  EXPECT_EQ(lines[2], "Far\t\t4\t5\t20\tName, Location (X, Y) and Value of Objective");
  EXPECT_EQ(lines[3], "Near\t\t0\t0\t30\tName, Location (X, Y) and Value of Objective");
  // The Mega-X line lists the kept deployment columns, 1 to 18.
  EXPECT_EQ(lines[15], "Mega-X\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18");
}

TEST_F(ScenarioButtons, BattleButtonWorksWithoutAMap) {
  // The cancel ends the push at its open dialog, which names the battle file.
  dialogs.cancel();
  ASSERT_TRUE(button("PushButton26")->push());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].request.title, "Select CC2-Battlemaker-File for Conversion");
}

}  // namespace
}  // namespace wendrake
