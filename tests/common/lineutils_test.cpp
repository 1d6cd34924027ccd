#include "common/lineutils.h"

#include <gtest/gtest.h>

#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(LineUtils, DetectsTheFirstRunOfLineEnds) {
  struct Case { std::string bytes; int32_t code; };
  const Case cases[] = {
      {"", -1},
      {"abc", -1},
      {"abc\r", -1},
      {"abc\r\n", -1},
      {"abc\rdef", 2},
      {"abc\ndef", 0},
      {"abc\r\ndef", 3},
      {"abc\n\rdef", 3},
      {"\r\n\r\nx", 3},
      {"abc\r\r\ndef", 3},
      {"abc\rdef\nghi", 2},
      {std::string("a\0\rb", 4), -1},  // a NUL byte: no text of the game formats
      {std::string(4095, 'a') + "\r\nb", 3},  // a run across the reader's pieces
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeFile(dir.file("f"), c.bytes);
    FileItem f(dir.file("f"));
    EXPECT_EQ(gmDetermineFileDelimiter(f), c.code) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(gmDetermineFileDelimiter(nullptr), -1);
  EXPECT_EQ(gmDetermineFileDelimiter(FileItem(dir.file("missing"))), -1);
  EXPECT_EQ(gmDetermineFileDelimiter(FileItem(dir.path())), -1);
}

TEST(LineUtils, EndOfLineTextAndWriting) {
  EXPECT_EQ(gmGetEOL(2), "\r");
  EXPECT_EQ(gmGetEOL(0), "\n");
  for (int code : {3, 4, 6, 1, -1}) EXPECT_EQ(gmGetEOL(code), "\r\n") << code;
  TempDir dir;
  auto out = OutputFile::create(dir.file("o"), "", "");
  gmWriteLine(*out, 2, "41");
  gmWriteLine(*out, 3, "41");
  gmWriteLine(*out, 4, "41");
  gmWriteLine(*out, 3, "");
  gmWriteLine(*out, 0, std::string("a\0b", 3));
  ASSERT_TRUE(out->replace().outcome == OutputOutcome::Written);
  EXPECT_EQ(readFile(dir.file("o")), std::string("41\r41\r\n41\r\n\r\na\0b\n", 17));
}

TEST(LineUtils, ReadsLinesForEachCode) {
  struct Case { std::string bytes; int32_t code; std::vector<std::string> lines; };
  const std::string longLine(5000, 'x');
  const Case cases[] = {
      {"ab\r\ncd", 3, {"ab", "cd"}},
      // The LF after the last CR is dropped by one more call, which returns the empty text.
      {"ab\r\ncd\r\n", 2, {"ab", "cd", ""}},
      {"ab\r\ncd", 0, {"ab", "cd"}},
      {"ab\rcd\n", 3, {"abcd"}},
      {"ab\ncd\nef", 2, {"abcdef"}},
      {"ab\r\ncd\ref", -1, {"abcdef"}},
      {"ab\r\ncd", 1, {"abcd"}},
      {"ab\r\ncd", 4, {"abcd"}},
      {"\r\n\r\nx", 3, {"", "", "x"}},
      {longLine + "\rnext\r", 2, {std::string(4096, 'x'), "next"}},
      {"a\x01" "b\xC8" "c\r", 2, {"a\x01" "b\xC8" "c"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    writeFile(dir.file("f"), c.bytes);
    auto s = BinaryStream::openForReading(dir.file("f"));
    std::vector<std::string> lines;
    while (!s->eof()) lines.push_back(gmReadLine(*s, c.code));
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes) << " code " << c.code;
    EXPECT_EQ(gmReadLine(*s, c.code), "");  // at the end: the empty text
  }
}

TEST(LineUtils, ExactlyFourKibibytesKept) {
  TempDir dir;
  writeFile(dir.file("f"), std::string(4096, 'a') + "\r" + std::string(4097, 'b') + "\r");
  auto s = BinaryStream::openForReading(dir.file("f"));
  EXPECT_EQ(gmReadLine(*s, 2).size(), 4096u);
  EXPECT_EQ(gmReadLine(*s, 2), std::string(4096, 'b'));
  EXPECT_TRUE(s->eof());
}

// A NUL byte, or a line end farther than any line of the game formats, shows a file that is no text:
// the scan decides nothing and the reader gives the rest of the input up.
TEST(LineUtils, WhereTheInputIsNoText) {
  const std::string longest(kMaxTextLineBytes, 'x');
  const std::string kept(kMaxLineBytes, 'x');
  TempDir dir;
  struct Detection { std::string bytes; int32_t code; };
  const Detection detections[] = {
      {longest + "\rx", 2},
      {longest + "x\rx", -1},
      {std::string("\0ab\rc", 6), -1},
      {std::string("ab\r\0c", 6), -1},
  };
  for (const auto& c : detections) {
    writeFile(dir.file("f"), c.bytes);
    EXPECT_EQ(gmDetermineFileDelimiter(FileItem(dir.file("f"))), c.code) << c.bytes.size();
  }
  // Any text for the line end converter: there a NUL byte and a long first line are text too.
  EXPECT_EQ(eolCodeOf(longest + "x\rx", false), 2);
  writeFile(dir.file("f"), std::string("\0ab\rc", 6));
  EXPECT_EQ(eolCodeOf(*BinaryStream::openForReading(dir.file("f")), false), 2);

  struct Reading { std::string bytes; int32_t code; std::vector<std::string> lines; };
  const Reading readings[] = {
      {std::string("ab\rc\0d\re\r", 9), 2, {"ab", "c"}},
      {longest + "\rnext\r", 2, {kept, "next"}},
      {longest + "x\rnext\r", 2, {kept}},
      // The CR bytes a line of LF text drops count too.
      {std::string(kMaxTextLineBytes + 1, '\r') + "\nnext\n", 0, {""}},
      {"a\n" + longest + "\nb", 3, {"a", kept, "b"}},
  };
  for (const auto& c : readings) {
    writeFile(dir.file("f"), c.bytes);
    auto s = BinaryStream::openForReading(dir.file("f"));
    std::vector<std::string> lines;
    while (!s->eof()) lines.push_back(gmReadLine(*s, c.code));
    EXPECT_EQ(lines, c.lines) << c.bytes.size() << " code " << c.code;
  }
}

}  // namespace
}  // namespace wendrake
