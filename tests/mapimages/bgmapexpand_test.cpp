/*
 * Drives BGMapExpand, which adds borders of zero pixel words around a background map, through
 * scripted open and save dialogs. framed builds the expected picture, and the fixture always
 * passes input kind -1 with margins in the order left, right, top, bottom and an output format
 * defaulting to -1, which keeps the input's form. The tests check the written bytes, a header
 * rebuilt from width and height, the progress bar over output rows, refusals before the save
 * dialog and suggested names.
 */
#include "mapimages/bgmapexpand.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/macinfo.h"
#include "support/bgmfiles.h"

namespace wendrake {
namespace {

using namespace test;

// The picture with zero words added on each side.
Picture framed(const Picture& p, int left, int right, int top, int bottom) {
  // Each side grows by its margins, so a 3 x 2 picture framed with 1, 2, 3, 0 becomes 6 x 5.
  Picture f{left + p.width + right, top + p.height + bottom, {}};
  // Starts all zero, then each source pixel lands at row top + y, column left + x.
  f.pixels.assign(size_t(f.width) * size_t(f.height), 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) f.pixels[size_t((top + y) * f.width + left + x)] = p.at(x, y);
  return f;
}

class BGMapExpandTest : public EngineTest {
 protected:
  void run(Edges e, int32_t outFormat = -1) { BGMapExpand(ctx, -1, outFormat, e.left, e.right, e.top, e.bottom); }
  std::string expand(const std::string& input, Edges e, int32_t outFormat = -1) {
    answer(put("in", input), dir.file("out"));
    run(e, outFormat);
    // front() is reached only on failure, when a message exists.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    return readFile(dir.file("out"));
  }
};

TEST_F(BGMapExpandTest, AddsZeroBordersInEitherForm) {
  const Picture p{3, 2, {0x0102, 0x0304, 0x8506, 0x7FFF, 0xA5C3, 0x1111}};
  const Picture f = framed(p, 1, 2, 3, 0);
  ASSERT_EQ(f.width, 6);
  ASSERT_EQ(f.height, 5);
  // Written out by hand for the CC2 form: three zero rows, then each input row between 1 and 2 zero words.
  const std::string z(12, '\0');
  const std::string cc2 = "MAPI" + std::string("\0\x02\0\0", 4) + be32(6) + be32(5) + z + z + z +
                          std::string("\0\0\x01\x02\x03\x04\x85\x06\0\0\0\0", 12) +
                          std::string("\0\0\x7F\xFF\xA5\xC3\x11\x11\0\0\0\0", 12);
  EXPECT_EQ(bgmBytes(f, true), cc2);
  // A CC2 input kept in CC2 and a CC3+ input kept in CC3+ each match the framed picture in their
  // own form.
  EXPECT_EQ(expand(bgmBytes(p, true), {1, 2, 3, 0}), cc2);
  EXPECT_EQ(expand(bgmBytes(p, false), {1, 2, 3, 0}), bgmBytes(f, false));
  // Other output forms convert the pixel words.
  EXPECT_EQ(expand(bgmBytes(p, false), {1, 2, 3, 0}, 2), cc2);
  MacInfo info = readMacInfo(dir.file("out"));
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "MAPI");
  }

  const auto& bar = ctx.progress["ProgressBarExpand"];
  // After the last run the maximum is the output height, 2 + 3 + 0 = 5, and the value its last row
  // index, 4.
  EXPECT_EQ(bar.maximum, 5);
  EXPECT_EQ(bar.value, 4);
  EXPECT_EQ(bar.updates, 3 * 6);  // each run: 0 when shown, then one per output row
  EXPECT_FALSE(ctx.visible("ProgressBarExpand"));
}

TEST_F(BGMapExpandTest, NoMarginsRebuildTheHeaderAndDropTrailingBytes) {
  const Picture p = patterned(5, 4);
  std::string cc3 = bgmBytes(p, false);
  // Bytes 4-7 say 7 and four bytes trail the pixels; zero margins still rewrite the header and
  // copy only the named pixels.
  const std::string wrongField = "MAPI" + le32(7) + cc3.substr(8) + "tail";
  EXPECT_EQ(expand(wrongField, {0, 0, 0, 0}), cc3);
  // Margins below 0 count as 0.
  EXPECT_EQ(expand(cc3, {-40, 0, -1, 0}), cc3);
}

TEST_F(BGMapExpandTest, RowsOfSeveralReadsKeepTheirPlaces) {
  const Picture p = patterned(800, 700, 5);  // more rows than one read takes
  const std::string out = expand(bgmBytes(p, true), {120, 0, 0, 240});
  EXPECT_TRUE(out == bgmBytes(framed(p, 120, 0, 0, 240), true));
  // The bar spans output rows: 700 input rows plus the 240-row bottom margin.
  EXPECT_EQ(ctx.progress["ProgressBarExpand"].maximum, 700 + 240);
}

TEST_F(BGMapExpandTest, RefusedInputsLeaveNoFile) {
  const std::string good = bgmBytes(patterned(4, 3), false);
  const std::string tooShort =
      "input file \"" + dir.file("in") + "\" too short for the width and height in its header.";
  struct Case {
    const char* what;
    std::string bytes;
    Edges margins;
    std::string message;
  };
  // Nine bytes that end inside the width give the too-short message, not the header one; zero
  // width or height is refused whatever the margins; and the last case needs 2147483600 + 4 + 100
  // = 2147483704 columns, 57 more than INT32_MAX.
  const Case cases[] = {
      {"empty", "", {0, 0, 0, 0}, "empty input file."},
      {"three bytes", "MAP", {0, 0, 0, 0}, "no valid background graphics file found (MAPI header missing)."},
      {"another tag", "TXTF" + good.substr(4), {0, 0, 0, 0},
       "no valid background graphics file found (MAPI header missing)."},
      {"only the tag", "MAPI", {0, 0, 0, 0}, "unexpected end of header."},
      {"a pixel byte missing", good.substr(0, good.size() - 1), {0, 0, 0, 0}, tooShort},
      {"ends inside the width", "MAPI" + le32(0) + "\x05", {0, 0, 0, 0}, tooShort},
      {"256 pixels in the CC3+ form read as the CC2 form", bgmBytes(patterned(16, 16), false), {0, 0, 0, 0},
       tooShort},
      {"no columns, the largest height", "MAPI" + le32(0) + le32(0) + le32(INT32_MAX), {40, 40, 0, 0},
       "the background graphics file holds no pixels: its width or height is 0."},
      {"no rows, the largest width", "MAPI" + le32(0) + le32(INT32_MAX - 80) + le32(0), {0, 0, 40, 40},
       "the background graphics file holds no pixels: its width or height is 0."},
      {"wider than a header can say", good, {2147483600, 100, 0, 0},
       "the expanded picture would be too large for a background map."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    dialogs.requests.clear();
    dialogs.answer(put("in", c.bytes));
    run(c.margins);
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the output is asked for
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
  EXPECT_FALSE(ctx.visibility.count("ProgressBarExpand"));
  // Only the input remains, so no refusal left a partial or temporary file.
  EXPECT_EQ(FileItem(dir.path()).count(), 1);
}

TEST_F(BGMapExpandTest, DialogTextsAndSuggestedNames) {
  // A .bgm extension in either case becomes EXPANDED.bgm; a name without it, a name that is only
  // .bgm, or another extension gets EXPANDED appended.
  const std::pair<const char*, const char*> names[] = {
      {"BGMap012", "BGMap012EXPANDED"}, {"Hill.BGM", "HillEXPANDED.bgm"}, {"Hill.bgm", "HillEXPANDED.bgm"},
      {".bgm", ".bgmEXPANDED"},         {"a.bgmx", "a.bgmxEXPANDED"},
  };
  for (const auto& [input, suggested] : names) {
    SCOPED_TRACE(input);
    dialogs.requests.clear();
    dialogs.answer(put(input, bgmBytes(patterned(2, 2), false)));
    dialogs.cancel();
    run({0, 0, 0, 0});
    ASSERT_EQ(dialogs.requests.size(), 2u);
    expectDialog(0, DialogKind::OpenFile, "Select Background-Graphics-File for expanding",
                 "select a CC2-CC5-background-graphics file for expanding.");
    expectDialog(1, DialogKind::SaveFile, "Set Name for resulting Background-File",
                 "enter name for the new file from expanding.");
    EXPECT_EQ(request(1).suggestedName, suggested);
    EXPECT_EQ(request(1).folder, dir.path());
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace wendrake
