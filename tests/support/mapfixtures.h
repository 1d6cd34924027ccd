// Small map data files for the map data tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/dialogs.h"

namespace wendrake::test {

// The one file dialog a run showed, with every field as given.
inline void expectOneRequest(const ScriptedDialogs& dialogs, DialogKind kind, const FileRequest& expected) {
  ASSERT_EQ(dialogs.requests.size(), 1u);
  const DialogRecord& r = dialogs.requests[0];
  EXPECT_EQ(r.kind, kind);
  EXPECT_EQ(r.request.title, expected.title);
  EXPECT_EQ(r.request.prompt, expected.prompt);
  EXPECT_EQ(r.request.actionCaption, expected.actionCaption);
  EXPECT_EQ(r.request.suggestedName, expected.suggestedName);
  EXPECT_EQ(r.request.filter, expected.filter);
}

// The body of tile `index`: 16 element codes and the height(s) of the form, each after a TAB.
inline std::string tileBodyOf(int index, int form) {
  std::string s;
  for (int e = 0; e < 16; ++e) s += "\t" + std::to_string((index + e) % 9);
  std::string height = std::to_string(index % 200);
  for (int h = 0; h < (form == 2 ? 1 : 16); ++h) s += "\t" + height;
  return s;
}

// A complete map data file of the form (2 or 3) with X * Y tile lines in order, a tile end line
// and the given lines after it, each line ended by the form's line end.
inline std::string mapFile(int form, int X, int Y, const std::vector<std::string>& afterTiles = {}) {
  const std::string eol = form == 2 ? "\r" : "\r\n";
  std::string s = (form == 2 ? "41" : "10") + std::string(" test map") + eol;
  if (form == 3) s += "first extra" + eol;
  s += std::to_string(X) + " X Max" + eol + std::to_string(Y) + " Y Max" + eol;
  if (form == 3) s += "second" + eol + "third" + eol;
  s += "Idx\tE0\tElev" + eol + "&" + eol;
  for (int i = 0; i < X * Y; ++i) s += std::to_string(i) + tileBodyOf(i, form) + eol;
  s += "#" + eol;
  for (const auto& line : afterTiles) s += line + eol;
  return s;
}

// `text` n times over.
inline std::string repeated(const std::string& text, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text;
  return s;
}

// Splits a file at its line ends (CR, LF or CR LF).
inline std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace wendrake::test
