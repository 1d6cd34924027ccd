/*
 * Cuts a line into blank- or TAB-separated words, TAB columns or the rest after a separator; each
 * call scans the line afresh from its start.
 */
#include "common/textops.h"

namespace wendrake {

std::string Wort(const std::string& line, int32_t n) {
  size_t p = 0;
  std::string_view result;
  for (int32_t j = 1; j <= n; ++j) result = NextWord(line, p);
  return std::string(result);
}

std::string RestOfLine(const std::string& line, const std::string& sep) {
  if (sep.size() != 1) return {};
  size_t p = line.find(sep[0]);
  return p == std::string::npos ? std::string() : line.substr(p);
}

std::string Spalte(const std::string& line, int32_t n) {
  int32_t col = 1;
  size_t p = 0;
  // Each TAB passed opens the next column, so n of 1 or less gives the first column and n past the
  // last column gives an empty text.
  while (p < line.size() && col < n) {
    if (line[p] == '\t') ++col;
    ++p;
  }
  size_t end = line.find('\t', p);
  return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

}  // namespace wendrake
