/*
 * Maps a line's two-character header prefix to a format code and back, and picks the n-th word,
 * the rest of a line from a one-character separator, or the n-th tab-separated column.
 */
#include "mapwindow/textops.h"

namespace wendrake {

int32_t DetermineHeaderIndicator(const std::string& line) {
  if (line.size() < 2) return -1;
  if (line.compare(0, 2, "41") == 0) return 2;
  if (line.compare(0, 2, "10") == 0) return 3;
  return -1;
}

std::string GetMapDataHeaderIndicator(int32_t code) {
  if (code == 2) return "41";
  // Codes 3 to 7 all share one prefix; any other code gets two spaces.
  if (code >= 3 && code <= 7) return "10";
  return "  ";
}

std::string Wort(const std::string& line, int32_t n) {
  size_t p = 0;
  std::string_view result;
  for (int32_t j = 1; j <= n; ++j) result = NextWord(line, p);
  return std::string(result);
}

std::string RestOfLine(const std::string& line, const std::string& sep) {
  if (sep.size() != 1) return {};
  size_t p = line.find(sep[0]);
  // The result keeps the separator itself: "a=b" with "=" gives "=b".
  return p == std::string::npos ? std::string() : line.substr(p);
}

std::string Spalte(const std::string& line, int32_t n) {
  int32_t col = 1;
  size_t p = 0;
  // Stops just past the (n-1)-th tab: "a\tb\tc" with n 2 stops at index 2 and yields "b"; with
  // more columns asked for than exist, the result is empty.
  while (p < line.size() && col < n) {
    if (line[p] == '\t') ++col;
    ++p;
  }
  size_t end = line.find('\t', p);
  return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

}  // namespace wendrake
