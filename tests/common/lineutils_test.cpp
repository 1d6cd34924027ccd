#include "common/lineutils.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

// Every line a reader gives, and whether it gave up on the input.
struct Lines {
  std::vector<std::string> lines;
  TextEnd gaveUp = TextEnd::None;
  bool operator==(const Lines&) const = default;
};

void PrintTo(const Lines& l, std::ostream* os) { *os << testing::PrintToString(l.lines) << " gave up " << int(l.gaveUp); }

Lines linesOf(BinaryStream& s, int32_t code) {
  LineReader reader(s, code);
  Lines read;
  std::string line;
  while (reader.next(line)) read.lines.push_back(line);
  EXPECT_EQ(line, "");  // where there is none: the empty text
  EXPECT_TRUE(reader.atEnd());
  read.gaveUp = reader.gaveUp();
  return read;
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
    EXPECT_EQ(linesOf(*s, c.code), Lines{c.lines}) << testing::PrintToString(c.bytes) << " code " << c.code;
    EXPECT_TRUE(s->eof());
  }
}

TEST(LineUtils, ExactlyFourKibibytesKept) {
  TempDir dir;
  writeFile(dir.file("f"), std::string(4096, 'a') + "\r" + std::string(4097, 'b') + "\r");
  auto s = BinaryStream::openForReading(dir.file("f"));
  EXPECT_EQ(linesOf(*s, kEolCR), (Lines{{std::string(4096, 'a'), std::string(4096, 'b')}}));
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

  // The line the reader gives up on is no line: its bytes before that place are not given.
  struct Reading { std::string bytes; int32_t code; Lines read; };
  const Reading readings[] = {
      {std::string("ab\rc\0d\re\r", 9), 2, {{"ab"}, TextEnd::NulByte}},
      {longest + "\rnext\r", 2, {{kept, "next"}}},
      {longest + "x\rnext\r", 2, {{}, TextEnd::EndlessLine}},
      // The CR bytes a line of LF text drops count too.
      {std::string(kMaxTextLineBytes + 1, '\r') + "\nnext\n", 0, {{}, TextEnd::EndlessLine}},
      {"a\n" + longest + "\nb", 3, {{"a", kept, "b"}}},
  };
  for (const auto& c : readings) {
    writeFile(dir.file("f"), c.bytes);
    auto s = BinaryStream::openForReading(dir.file("f"));
    EXPECT_EQ(linesOf(*s, c.code), c.read) << c.bytes.size() << " code " << c.code;
  }
}

// What a reader does with each line: the line as read, and how it stood at the end.
struct Reading {
  std::vector<std::string> texts;
  TextEnd gaveUp;
  int64_t lines;
  int64_t position;
  bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os) {
  *os << testing::PrintToString(r.texts) << " gave up " << int(r.gaveUp) << " lines " << r.lines << " at "
      << r.position;
}

// Reads `path` line by line keeping the bytes, or skipping them in bulk after reading the first
// `readFirst` lines, stopping after `stopAfter` lines; of each line only its first byte unless `whole`.
Reading readAll(const std::string& path, int32_t code, bool skip, size_t stopAfter = SIZE_MAX, size_t readFirst = 0,
                bool whole = true) {
  auto s = BinaryStream::openForReading(path);
  LineReader reader(*s, code);
  Reading r;
  std::string line;
  auto add = [&](std::string_view text) { r.texts.emplace_back(whole ? text : text.substr(0, 1)); };
  while (skip && r.texts.size() < readFirst && reader.next(line)) add(line);
  if (skip) {
    reader.skipLines(
        [&](std::string_view skipped) {
          r.texts.emplace_back(skipped);
          return r.texts.size() < stopAfter;
        },
        whole);
  } else {
    while (r.texts.size() < stopAfter && reader.next(line)) add(line);
  }
  r.gaveUp = reader.gaveUp();
  r.lines = reader.lineNumber();
  r.position = s->position();
  return r;
}

// The look before a run reads lines with the reader's bulk pass, keeping none: it must meet every line,
// byte for byte, every give-up and every place just as the run's reading does, or the look and the run
// disagree.
TEST(LineUtils, SkippingLinesInBulkAgreesWithReadingThem) {
  const std::string longest(kMaxTextLineBytes, 'x');
  const std::string nul("\0", 1);
  std::string manyLines;  // across the pieces of the bulk pass
  for (int i = 0; manyLines.size() < 600 * 1024; ++i) manyLines += (i % 7 ? "&" : "#") + std::to_string(i) + "\r\n";
  const std::string inputs[] = {
      "",
      "a",
      "\r\n",
      "ab\r\ncd",
      "ab\r\ncd\r\n",
      "\n#x\r\n\r&\r\r\n",
      "\r\r\rz\n\n\nq",
      "a\rb\r\nc\n\rd\r\n\r\r\n",
      std::string(kMaxLineBytes + 10, 'k') + "\r\n" + std::string(kMaxLineBytes, 'm') + "\r\r\n",
      "ab\rc" + nul + "d\re\r",
      nul + "a\r",
      "a\r\nb" + nul,
      longest + "\rnext\r",
      longest + "x\rnext\r",
      "a\n" + longest + "\nb",
      std::string(kMaxTextLineBytes + 1, '\r') + "\nnext\n",
      "#" + std::string(kMaxTextLineBytes - 1, '\r') + "\n\n",
      manyLines,
      manyLines + longest + "xy\r\n",
      manyLines + "a" + nul,
      manyLines + manyLines + manyLines + "a" + nul,
      std::string(300 * 1024, 'y') + "\n",
  };
  TempDir dir;
  for (const std::string& bytes : inputs) {
    writeFile(dir.file("f"), bytes);
    for (int32_t code : {kEolLF, kEolCR, kEolCRLF, kEolNone}) {
      SCOPED_TRACE(testing::Message() << bytes.size() << " bytes, code " << code);
      const Reading read = readAll(dir.file("f"), code, false);
      EXPECT_EQ(readAll(dir.file("f"), code, true), read);
      // Only the first byte of each line, as a look that needs no more takes it.
      EXPECT_EQ(readAll(dir.file("f"), code, true, SIZE_MAX, 0, false),
                readAll(dir.file("f"), code, false, SIZE_MAX, 0, false));
      // Stopped after a line, the bulk pass leaves the stream right behind it.
      if (read.texts.size() > 2) {
        EXPECT_EQ(readAll(dir.file("f"), code, true, 2), readAll(dir.file("f"), code, false, 2));
      }
      // Begun behind lines already read, as the look before a run is, with the stream inside a buffer.
      EXPECT_EQ(readAll(dir.file("f"), code, true, SIZE_MAX, 3), read);
    }
  }
}

// Where the reader gives up, it is not at the end of its input: a run tells the two apart. The stream
// never moves back to bytes it has read, so no loop meets the same place again.
TEST(LineUtils, GivingUpIsAStateOfItsOwn) {
  TempDir dir;
  writeFile(dir.file("f"), std::string("ab\rc\0d\re\r", 9));
  auto s = BinaryStream::openForReading(dir.file("f"));
  LineReader reader(*s, kEolCR);
  std::string line;
  EXPECT_TRUE(reader.next(line));
  EXPECT_EQ(line, "ab");
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(reader.gaveUp(), TextEnd::NulByte);
  EXPECT_EQ(reader.lineNumber(), 2);
  EXPECT_TRUE(reader.atEnd());
  EXPECT_FALSE(s->eof());
  EXPECT_EQ(s->position(), 5);
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(s->position(), 5);
}

// Another program cuts the input short while it is read, behind a line end or inside a line, past the
// stream's buffer: the reader ends where the file now ends, as at the end of a file that held only
// those bytes, takes no byte it did not read (no NUL byte, no give-up), and the stream notes the cut.
TEST(LineUtils, AnInputCutWhileItIsReadEndsThere) {
  std::string bytes;
  for (int i = 0; bytes.size() < 700 * 1024; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  const size_t behindLineEnd = bytes.find("\r\n", 400 * 1024) + 2;
  TempDir dir;
  for (const size_t cut : {behindLineEnd, behindLineEnd - 4}) {
    writeFile(dir.file("whole"), bytes.substr(0, cut));
    auto whole = BinaryStream::openForReading(dir.file("whole"));
    const Lines expected = linesOf(*whole, kEolCRLF);
    for (const bool skip : {false, true}) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut << (skip ? ", skipped" : ", read"));
      writeFile(dir.file("f"), bytes);
      auto s = BinaryStream::openForReading(dir.file("f"));
      LineReader reader(*s, kEolCRLF);
      std::string first;
      ASSERT_TRUE(reader.next(first));  // the stream's buffer holds the file's start
      ASSERT_EQ(truncate(dir.file("f").c_str(), static_cast<off_t>(cut)), 0);
      if (skip) {
        size_t lines = 1;
        reader.skipLines([&](std::string_view) { return ++lines > 0; });
        EXPECT_EQ(lines, expected.lines.size());
      } else {
        Lines read{{first}};
        for (std::string line; reader.next(line);) read.lines.push_back(line);
        EXPECT_EQ(read, expected);
      }
      EXPECT_EQ(reader.gaveUp(), TextEnd::None);
      EXPECT_TRUE(reader.atEnd());
      EXPECT_TRUE(s->endedEarly());
    }
  }
}

// What a run carries as it stands is copied whole: NUL bytes, lines of any length and stray CR or LF
// bytes; only where the output ends lines otherwise do the line ends take its form.
TEST(LineUtils, CopyingTheRestTakesEveryByte) {
  const std::string rest = std::string("ta\0il\r\n", 7) + std::string(100000, 'z') + "\r\nstray\rcr\nlast";
  struct Case {
    int32_t code, outCode;
    std::string copied;
  };
  const Case cases[] = {
      {kEolCRLF, kEolCRLF, rest},
      {kEolCR, kEolCR, rest},
      {kEolCRLF, kEolCR, std::string("ta\0il\r", 6) + std::string(100000, 'z') + "\rstraycr\rlast"},
      {kEolLF, kEolCRLF, std::string("ta\0il\r\n", 7) + std::string(100000, 'z') + "\r\nstraycr\r\nlast"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    writeFile(dir.file("in"), "head" + gmGetEOL(c.code) + rest);
    auto in = BinaryStream::openForReading(dir.file("in"));
    LineReader reader(*in, c.code);
    std::string head;
    ASSERT_TRUE(reader.next(head));
    auto out = OutputFile::create(dir.file("out"), "", "");
    reader.copyRest(*out, c.outCode);
    ASSERT_EQ(out->replace().outcome, OutputOutcome::Written);
    const std::string copied = readFile(dir.file("out"));
    EXPECT_TRUE(copied == c.copied) << c.code << " to " << c.outCode << ": " << copied.size() << " bytes, "
                                    << testing::PrintToString(copied.substr(0, 8)) << " ... "
                                    << testing::PrintToString(copied.substr(copied.size() - std::min<size_t>(copied.size(), 20)));
  }
}

}  // namespace
}  // namespace wendrake
