/*
 * Checks TranslateLine, which rewrites the body of a tile line: element fields through an optional
 * TranslationTable, and heights between the one-height form (2) and the sixteen-height forms.
 * Fixed cases pin down the rules and the choices on rounding. A randomized test compares every
 * generated line against plainTranslation, a field-by-field walk of the same rules. Further tests
 * cover how TranslationTable matches fields to rows and when it is built from the list box.
 */
#include "mapdata/tilelinetranslation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/textnumber.h"

namespace wendrake {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// A body as the tile lines carry it: a TAB before every element field and every height.
std::string body(const std::vector<std::string>& elements, const std::vector<std::string>& heights) {
  // The result starts with a separator, so splitting it gives an empty first field before the 16
  // elements.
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
  // 15 tens and a twenty average 170 / 16 = 10.625, which rounds to 11.
  std::vector<std::string> fifteenTensAndTwenty = repeat("10", 15);
  fifteenTensAndTwenty.push_back("20");
  std::vector<std::string> oneToSixteen;
  for (int i = 1; i <= 16; ++i) oneToSixteen.push_back(std::to_string(i));
  std::vector<std::string> withEmpty = elements();
  withEmpty[2] = "";
  // Seventeen heights: one more than the 16 that a conversion reads.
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
  // A case with no rows runs with no table at all (nullptr), which is not the same as an empty
  // table.
  for (const auto& c : cases) {
    std::optional<TranslationTable> table;
    if (c.rows) table.emplace(*c.rows);
    EXPECT_EQ(TranslateLine(c.body, "\t", c.in, c.out, table ? &*table : nullptr), c.expected) << c.what;
  }
}

// The rules walked plainly, field by field: what the translation finds all at once must be this.
std::string plainTranslation(const std::string& body, const std::string& sep, int32_t in, int32_t out,
                             const TranslationTable* table) {
  std::vector<std::string> fields;  // one more than separators
  // With an empty separator the loop does not run and the whole body becomes a single field.
  size_t from = 0;
  for (size_t p; !sep.empty() && (p = body.find(sep, from)) != std::string::npos; from = p + sep.size())
    fields.push_back(body.substr(from, p - from));
  fields.push_back(body.substr(from));
  // Up to 17 fields are each followed by a separator: the text before the first separator and 16
  // elements. Every field after them belongs to the height part.
  const size_t elementSeparators = std::min<size_t>(fields.size() - 1, 17);
  std::string result;
  for (size_t i = 0; i < elementSeparators; ++i) {
    // Empty fields are never looked up, so an empty element stays empty even where a row's Input
    // Value is empty.
    const std::string* replacement = table && !fields[i].empty() ? table->replacementFor(fields[i]) : nullptr;
    result += (replacement ? *replacement : fields[i]) + sep;
  }
  // Same form in and out: the height part is copied as it stood, including empty fields, stray
  // text, a trailing separator or more than 16 heights.
  if (in == out) {
    for (size_t i = elementSeparators; i < fields.size(); ++i) result += (i > elementSeparators ? sep : "") + fields[i];
    return result;
  }
  // With no separator in the body, one is added so the converted height still follows a separator;
  // an empty body from 3 to 2 gives "\t0".
  if (elementSeparators == 0) result += sep;
  std::vector<int64_t> heights;
  for (size_t i = elementSeparators; i < fields.size() && heights.size() < 16; ++i)
    if (!fields[i].empty()) heights.push_back(roundToInt32(leadingNumber(fields[i])));
  if (out == 2) {
    int64_t sum = 0;
    for (int64_t h : heights) sum += h;
    // Example: heights 1 to 16 sum to 136, and 136 / 16 = 8.5 rounds away from zero to 9. With no
    // heights the result is 0.
    return result + decimal(heights.empty() ? 0 : roundToInt32(static_cast<double>(sum) / heights.size()));
  }
  // Any output form other than 2, including 5, repeats the first height 16 times rather than an
  // average.
  for (int i = 0; i < 16; ++i) result += (i ? sep : "") + decimal(heights.empty() ? 0 : heights[0]);
  return result;
}

TEST(TranslateLine, EveryLineAsAPlainWalkOverItsFieldsGivesIt) {
  // A fixed seed keeps the 2000 lines the same on every run, so a failure can be reproduced.
  std::mt19937 random(11);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  const std::vector<std::string> oddFields = {"",   "007", "07",   "00",   "NEW",      "-3",         "7.5", "1e3", " 5",
                                              "x1", "a",   "9x",   "12a",  "\xE9",     "1023",       "1024", "0",  "-0",
                                              "99999999",  "4294967296"};
  // About one field in five is an odd one. The rest are numbers below 10, 100 or 1000, so small
  // codes often hit table rows.
  auto field = [&] {
    if (random() % 5 == 0) return pick(oddFields);
    return std::to_string(random() % std::vector<int>{10, 100, 1000}[random() % 3]);
  };
  const std::vector<TranslationTable> tables = {
      TranslationTable(Rows{}),
      TranslationTable(
          Rows{{"7", "2"}, {"12", "1234567890"}, {"0", "-2"}, {"5", "-1"}, {"5", "9"}, {"1e3", "8"}, {"-3", "4"}, {"999", "0"}}),
      [] {
        Rows rows;
        // The keys r * 7 % 110 differ for all 60 rows, since 7 and 110 share no factor; every
        // third row maps to -1.
        for (int r = 0; r < 60; ++r) rows.push_back({std::to_string(r * 7 % 110), std::to_string(r % 3 == 0 ? -1 : r * 37)});
        return TranslationTable(rows);
      }()};
  const std::pair<int32_t, int32_t> forms[] = {{3, 2}, {2, 3}, {2, 2}, {3, 3}, {2, 5}};
  for (int line = 0; line < 2000; ++line) {
    // One line in ten uses the two-character separator "::", to test splitting on a separator
    // longer than one byte.
    const std::string sep = random() % 10 == 0 ? "::" : "\t";
    std::string body = random() % 8 == 0 ? field() : "";
    // Tile lines have 17 to 32 fields, nearly always 32; records and damaged lines fewer or more, and
    // some are long.
    const int shape = static_cast<int>(random() % 4);
    // Shape 0 gives 0 to 59 fields and shape 1 gives 17 to 33; shapes 2 and 3, half the lines,
    // give exactly 32.
    const int fields = shape == 0 ? static_cast<int>(random() % 60) : shape == 1 ? 17 + static_cast<int>(random() % 17) : 32;
    for (int f = 0; f < fields; ++f) body += sep + field();
    // One line in six ends in a separator, leaving an empty last field.
    if (random() % 6 == 0) body += sep;
    // Each line is checked with no table and with both tables, for five form pairs, which is 15
    // comparisons per line.
    for (size_t t = 0; t < tables.size(); ++t) {
      const TranslationTable* used = t == 0 ? nullptr : &tables[t];
      for (const auto& [in, out] : forms)
        ASSERT_EQ(TranslateLine(body, sep, in, out, used), plainTranslation(body, sep, in, out, used))
            << testing::PrintToString(body) << " table " << t << " forms " << in << " to " << out;
    }
  }
}

TEST(TranslationTable, ValuesOutsideTheSmallCodesAndRepeatedRows) {
  // Rows for 12 run -1, then -5: -1 is skipped, and -5, a negative other than -1, decides to keep
  // the field, so the later 1 is never reached.
  TranslationTable t(Rows{{"5000", "1"}, {"-3", "2"}, {"7.5", "4"}, {"1e3", "9"}, {"1023", "6"}, {"1024", "8"},
                          {"12", "-1"}, {"12", "-5"}, {"12", "1"}, {"-0", "33"}, {"0", "44"}});
  struct Case { const char* field; const char* expected; };  // nullptr: the field stays
  // Matching is by number, not text: "1000" finds the "1e3" row and "-0.0" finds the first of the
  // "-0" and "0" rows. "4999.9" finds no "5000" row.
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
  // With UseTranslation at 0 no table is built, whatever the list box holds.
  EXPECT_FALSE(TranslationTable::fromContext(ctx, state));
  state.UseTranslation = 2;
  auto table = TranslationTable::fromContext(ctx, state);
  ASSERT_TRUE(table);
  EXPECT_EQ(*table->replacementFor("7"), "2");
  EXPECT_EQ(*table->replacementFor("8"), "0");  // the missing New Value cell reads as empty
}

}  // namespace
}  // namespace wendrake
