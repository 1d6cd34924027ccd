/*
 * Checks three line-splitting helpers against their edge cases: Wort picks the n-th word split on
 * spaces and tabs, RestOfLine returns the text from a delimiter onward, and Spalte picks the n-th
 * tab-separated column.
 */
#include "common/textops.h"

#include <gtest/gtest.h>

namespace wendrake {
namespace {

TEST(TextOps, Wort) {
  const std::string line = "  12 \t 34\t";
  EXPECT_EQ(Wort(line, 1), "12");
  EXPECT_EQ(Wort(line, 2), "34");
  // Counting starts at 1 and a run of spaces and tabs is one gap, so this line holds two words;
  // past the last one the result is empty.
  EXPECT_EQ(Wort(line, 3), "");
  EXPECT_EQ(Wort("", 1), "");
  EXPECT_EQ(Wort("a b", 0), "");
  EXPECT_EQ(Wort("a b", -1), "");
  // Only spaces and tabs split: a comma stays inside a word and a trailing carriage return stays
  // on the last one.
  EXPECT_EQ(Wort("a,b c", 1), "a,b");
  EXPECT_EQ(Wort("x y\r", 2), "y\r");
}

TEST(TextOps, RestOfLine) {
  // The result keeps the delimiter it starts at; no match, an empty delimiter or one absent from
  // the line all give the empty string.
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
  // Adjacent tabs make an empty column that still counts, and an index of zero or below gives the
  // first column.
  EXPECT_EQ(Spalte(line, 0), "a");
  EXPECT_EQ(Spalte(line, -3), "a");
  EXPECT_EQ(Spalte("whole line", 1), "whole line");
  EXPECT_EQ(Spalte("whole line", 2), "");
  EXPECT_EQ(Spalte("x\t  b  \ty", 2), "  b  ");
}

}  // namespace
}  // namespace wendrake
