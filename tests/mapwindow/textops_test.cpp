/*
 * Checks the map window's text helpers on small strings. Header indicators are mapped both ways,
 * Wort picks words split by blanks and tabs, RestOfLine keeps a line from its delimiter on, and
 * Spalte picks tab-separated columns. Word and column indexes count from 1.
 */
#include "mapwindow/textops.h"

#include <gtest/gtest.h>

namespace wendrake {
namespace {

TEST(TextOps, HeaderIndicator) {
  struct Case { std::string line; int32_t code; };
  const Case cases[] = {
      {"41", 2}, {"10", 3}, {"41 7 9", 2}, {"4", -1}, {"", -1}, {" 41", -1}, {"01", -1}, {"1041", 3}, {"411", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(DetermineHeaderIndicator(c.line), c.code) << c.line;
  EXPECT_EQ(DetermineHeaderIndicator("x"), int32_t(-1));
  struct Back { int32_t code; const char* text; };
  // Codes 3, 4 and 7 all give "10"; -1, 0, 1 and 8 give two blanks.
  const Back back[] = {{2, "41"}, {3, "10"}, {4, "10"}, {7, "10"}, {-1, "  "}, {0, "  "}, {1, "  "}, {8, "  "}};
  for (const auto& b : back) EXPECT_EQ(GetMapDataHeaderIndicator(b.code), b.text) << b.code;
}

TEST(TextOps, Wort) {
  const std::string line = "  12 \t 34\t";
  EXPECT_EQ(Wort(line, 1), "12");
  EXPECT_EQ(Wort(line, 2), "34");
  EXPECT_EQ(Wort(line, 3), "");
  EXPECT_EQ(Wort("", 1), "");
  EXPECT_EQ(Wort("a b", 0), "");
  EXPECT_EQ(Wort("a b", -1), "");
  EXPECT_EQ(Wort("a,b c", 1), "a,b");
  // Commas and a trailing CR stay in the word; only blanks and tabs split.
  EXPECT_EQ(Wort("x y\r", 2), "y\r");
}

TEST(TextOps, RestOfLine) {
  EXPECT_EQ(RestOfLine("7\t1\t2", "\t"), "\t1\t2");
  EXPECT_EQ(RestOfLine("7 1 2", "\t"), "");
  EXPECT_EQ(RestOfLine("\tall", "\t"), "\tall");
  EXPECT_EQ(RestOfLine("a\tb", ""), "");
  EXPECT_EQ(RestOfLine("a\tb", "\t\t"), "");
}

TEST(TextOps, Spalte) {
  const std::string line = "a\tb\t\tc";
  EXPECT_EQ(Spalte(line, 1), "a");
  EXPECT_EQ(Spalte(line, 2), "b");
  EXPECT_EQ(Spalte(line, 3), "");
  EXPECT_EQ(Spalte(line, 4), "c");
  EXPECT_EQ(Spalte(line, 5), "");
  EXPECT_EQ(Spalte(line, 0), "a");
  // An index of 0 or below gives the first column, and empty columns between tabs still count.
  EXPECT_EQ(Spalte(line, -3), "a");
  EXPECT_EQ(Spalte("whole line", 1), "whole line");
  EXPECT_EQ(Spalte("whole line", 2), "");
  EXPECT_EQ(Spalte("x\t  b  \ty", 2), "  b  ");
}

}  // namespace
}  // namespace wendrake
