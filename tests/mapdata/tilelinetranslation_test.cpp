#include "mapdata/tilelinetranslation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace wendrake {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// A body as the tile lines carry it: a TAB before every element field and every height.
std::string body(const std::vector<std::string>& elements, const std::vector<std::string>& heights) {
  std::string s;
  for (const auto& e : elements) s += "\t" + e;
  for (const auto& h : heights) s += "\t" + h;
  return s;
}
std::vector<std::string> repeat(const std::string& text, int n) { return std::vector<std::string>(n, text); }
std::vector<std::string> elements(const std::string& first = "7") {
  std::vector<std::string> e{first};
  for (int i = 1; i < 16; ++i) e.push_back(std::to_string(20 + i));  // matched by no row below
  return e;
}

TEST(TranslateLine, ElementsAndHeightsBetweenTheForms) {
  struct Case {
    const char* what;
    std::string body;
    int32_t in, out;
    std::optional<Rows> rows;
    std::string expected;
  };
  std::vector<std::string> fifteenTensAndTwenty = repeat("10", 15);
  fifteenTensAndTwenty.push_back("20");
  std::vector<std::string> oneToSixteen;
  for (int i = 1; i <= 16; ++i) oneToSixteen.push_back(std::to_string(i));
  std::vector<std::string> withEmpty = elements();
  withEmpty[2] = "";
  std::vector<std::string> seventeenHeights = repeat("10", 16);
  seventeenHeights.push_back("100");

  const Case cases[] = {
      {"one height repeated 16 times", body(elements(), {"10"}), 2, 3, {}, body(elements(), repeat("10", 16))},
      {"average of 16 heights, 10.625", body(elements(), fifteenTensAndTwenty), 3, 2, {}, body(elements(), {"11"})},
      {"same forms: height part as it stood", body(elements(), {"1", "2", "", "x", "5"}) + "\t", 3, 3, {},
       body(elements(), {"1", "2", "", "x", "5"}) + "\t"},
      {"same forms, 17 heights", body(elements(), seventeenHeights), 2, 2, {}, body(elements(), seventeenHeights)},
      {"no table: elements unchanged", body(elements("007"), {"3"}), 2, 2, {}, body(elements("007"), {"3"})},
      {"first deciding row wins", body(elements(), {"3"}), 2, 2, Rows{{"7", "2"}, {"7", "3"}}, body(elements("2"), {"3"})},
      {"-1 is no entry", body(elements(), {"3"}), 2, 2, Rows{{"7", "-1"}, {"7", "3"}}, body(elements("3"), {"3"})},
      {"other negative keeps the field", body(elements(), {"3"}), 2, 2, Rows{{"7", "-2"}, {"7", "3"}},
       body(elements(), {"3"})},
      {"empty New Value gives 0", body(elements(), {"3"}), 2, 2, Rows{{"7", ""}}, body(elements("0"), {"3"})},
      {"0 matches 0", body(elements("0"), {"3"}), 2, 2, Rows{{"0", "4"}}, body(elements("4"), {"3"})},
      {"0 matches 00", body(elements("00"), {"3"}), 2, 2, Rows{{"0", "4"}}, body(elements("4"), {"3"})},
      {"0 matches NEW", body(elements("NEW"), {"3"}), 2, 2, Rows{{"0", "4"}}, body(elements("4"), {"3"})},
      {"empty Input Value matches NEW", body(elements("NEW"), {"3"}), 2, 2, Rows{{"", "4"}}, body(elements("4"), {"3"})},
      {"07 read as 7", body(elements("07"), {"3"}), 2, 2, Rows{{"7", "3"}}, body(elements("3"), {"3"})},
      {"unmatched field exactly as it stood", body(elements("007"), {"3"}), 2, 2, Rows{{"8", "3"}},
       body(elements("007"), {"3"})},
      {"heights are never mapped", body(elements("1"), {"7"}), 2, 3, Rows{{"7", "9"}},
       body(elements("1"), repeat("7", 16))},
      {"empty element field stays and counts", body(withEmpty, {"4"}), 2, 3, {}, body(withEmpty, repeat("4", 16))},
      {"short record, same forms", "\t7\t8\tabc", 2, 2, Rows{{"7", "1"}, {"8", "2"}}, "\t1\t2\tabc"},
      {"short record: last text is the only height", "\t7\t8\t9", 2, 3, Rows{{"9", "1"}},
       "\t7\t8\t" + std::string("9") + body({}, repeat("9", 15))},
      // Decisions on what the rules leave open.
      {"average 8.5 rounds away from zero", body(elements(), oneToSixteen), 3, 2, {}, body(elements(), {"9"})},
      {"fractional heights round", body(elements(), repeat("10.5", 16)), 3, 2, {}, body(elements(), {"11"})},
      {"fractional CC2 height rounds", body(elements(), {"2.5"}), 2, 3, {}, body(elements(), repeat("3", 16))},
      {"fractional New Value rounds", body(elements(), {"3"}), 2, 2, Rows{{"7", "2.5"}}, body(elements("3"), {"3"})},
      {"New Value -0.5 rounds to -1: no entry", body(elements(), {"3"}), 2, 2, Rows{{"7", "-0.5"}, {"7", "5"}},
       body(elements("5"), {"3"})},
      {"empty height field passed over", body(elements(), {"10", "", "20"}), 3, 2, {}, body(elements(), {"15"})},
      {"heights beyond 16 dropped", body(elements(), seventeenHeights), 3, 2, {}, body(elements(), {"10"})},
      {"no height, to CC2: 0", body(elements(), {}) + "\t", 3, 2, {}, body(elements(), {"0"})},
      {"no height, to CC3+: 0 sixteen times", body(elements(), {}) + "\t", 2, 3, {}, body(elements(), repeat("0", 16))},
      {"empty body keeps a separator before the height", "", 3, 2, {}, "\t0"},
      {"empty body, same forms", "", 3, 3, {}, ""},
  };
  for (const auto& c : cases) {
    std::optional<TranslationTable> table;
    if (c.rows) table.emplace(*c.rows);
    EXPECT_EQ(TranslateLine(c.body, "\t", c.in, c.out, table ? &*table : nullptr), c.expected) << c.what;
  }
}

TEST(TranslationTable, ValuesOutsideTheSmallCodesAndRepeatedRows) {
  TranslationTable t(Rows{{"5000", "1"}, {"-3", "2"}, {"7.5", "4"}, {"1e3", "9"}, {"1023", "6"}, {"1024", "8"},
                          {"12", "-1"}, {"12", "-5"}, {"12", "1"}, {"-0", "33"}, {"0", "44"}});
  struct Case { const char* field; const char* expected; };  // nullptr: the field stays
  const Case cases[] = {{"5000", "1"}, {"-3", "2"}, {"7.5", "4"}, {"1000", "9"}, {"1023", "6"}, {"1024", "8"},
                        {"7", nullptr}, {"12", nullptr}, {"0", "33"}, {"-0.0", "33"}, {"4999.9", nullptr},
                        {"99999999999", nullptr}};
  for (const auto& c : cases) {
    const std::string* r = t.replacementFor(c.field);
    if (!c.expected)
      EXPECT_EQ(r, nullptr) << c.field;
    else
      EXPECT_TRUE(r && *r == c.expected) << c.field;
  }
}

TEST(TranslationTable, TakenFromTheListBoxOnlyWhileInUse) {
  ScriptedContext ctx;
  ctx.lists[kTranslationListBox].rows = {{"Wall", "7", "2", "c"}, {"Tree", "8"}};
  MapWindowState state;
  state.UseTranslation = 0;
  EXPECT_FALSE(TranslationTable::fromContext(ctx, state));
  state.UseTranslation = 2;
  auto table = TranslationTable::fromContext(ctx, state);
  ASSERT_TRUE(table);
  EXPECT_EQ(*table->replacementFor("7"), "2");
  EXPECT_EQ(*table->replacementFor("8"), "0");  // the missing New Value cell reads as empty
}

}  // namespace
}  // namespace wendrake
