// The operations that cut a line into words, columns and the rest of a line. Pure functions: the map
// data engines, the file checks and the scenario converters all use them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wendrake {

// The n-th (1-based) word; words are runs of characters other than blank and TAB.
std::string Wort(const std::string& line, int32_t n);
// The word that begins at or after `pos` (blanks and TABs before it skipped); `pos` moves behind it.
// Empty when the line has no further word. Walking a line word by word gives Wort's words in order.
// Inline: the transposition splits every tile line of a map with it.
inline std::string_view NextWord(std::string_view line, size_t& pos) {
  auto separator = [](char c) { return c == ' ' || c == '\t'; };
  while (pos < line.size() && separator(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !separator(line[pos])) ++pos;
  return line.substr(start, pos - start);
}
// The line from the first occurrence of the one-character separator (included) to its end.
std::string RestOfLine(const std::string& line, const std::string& sep);
// The n-th (1-based) TAB-separated column; two adjacent TABs enclose an empty column.
std::string Spalte(const std::string& line, int32_t n);

}  // namespace wendrake
