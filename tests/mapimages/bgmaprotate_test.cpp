#include "mapimages/bgmaprotate.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "common/enginesteps.h"
#include "support/bgmfiles.h"

namespace wendrake {
namespace {

using namespace test;

long peakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

Picture transposed(const Picture& p) {
  Picture t{p.height, p.width, {}};
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) t.pixels.push_back(p.at(y, x));
  return t;
}

class BGMapRotateTest : public EngineTest {
 protected:
  std::string rotate(const std::string& input) {
    answer(put("in", input), dir.file("out"));
    BGMapRotateAndFlip(ctx);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
    return readFile(dir.file("out"));
  }
};

TEST_F(BGMapRotateTest, ThreeByFiveInBothForms) {
  const Picture p = patterned(3, 5);
  const Picture t = transposed(p);
  ASSERT_EQ(t.width, 5);
  ASSERT_EQ(t.at(4, 0), p.at(0, 4));
  ASSERT_EQ(t.at(1, 2), p.at(2, 1));
  for (bool cc2 : {true, false}) {
    SCOPED_TRACE(cc2 ? "CC2" : "CC3+");
    const std::string once = rotate(bgmBytes(p, cc2));
    EXPECT_EQ(once, bgmBytes(t, cc2));
    EXPECT_EQ(rotate(once), bgmBytes(p, cc2));  // twice gives the input back
  }
  const auto& bar = ctx.progress["ProgressBarRotate"];
  EXPECT_EQ(bar.maximum, 5);  // the last run's input width
  EXPECT_EQ(bar.value, 4);
  EXPECT_FALSE(ctx.visible("ProgressBarRotate"));
}

TEST_F(BGMapRotateTest, ShapesAndTiles) {
  // Single rows and columns, a square, sizes that cross the bands and tiles of the work, and a
  // picture of more than a large page of memory, whose last part is short of a whole one.
  for (auto [w, h] : {std::pair{1, 7}, {7, 1}, {4, 4}, {130, 67}, {67, 200}, {1030, 1025}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const Picture p = patterned(w, h, uint32_t(w + h));
    EXPECT_EQ(rotate(bgmBytes(p, false)), bgmBytes(transposed(p), false));
  }
}

TEST_F(BGMapRotateTest, HeaderIsRebuiltAndTrailingBytesDropped) {
  const Picture p = patterned(3, 2);
  const std::string input = "MAPI" + le32(99) + bgmBytes(p, false).substr(8) + "tail";
  EXPECT_EQ(rotate(input), bgmBytes(transposed(p), false));
  // Width 0 with bytes after the header: the output holds only its header.
  EXPECT_EQ(rotate("MAPI" + le32(0) + le32(0) + le32(9) + "x"), "MAPI" + le32(0) + le32(9) + le32(0));
  // ... also with the largest height, for which no memory may be taken: the process's peak stays.
  const long peakBefore = peakMemoryKiB();
  EXPECT_EQ(rotate("MAPI" + le32(0) + le32(0) + le32(INT32_MAX) + "x"), "MAPI" + le32(0) + le32(INT32_MAX) + le32(0));
  EXPECT_LT(peakMemoryKiB() - peakBefore, 256 * 1024);
}

TEST_F(BGMapRotateTest, RefusedInputsLeaveNoFile) {
  const std::string good = bgmBytes(patterned(4, 3), true);
  const std::string notRead = "file was not read completely into RAM. Operation stopped. \"" + dir.file("in") + "\": ";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "empty input file."},
      {"another tag", "MAPX" + good.substr(4), "no valid background graphics file found (MAPI header missing)."},
      {"only the tag", "MAPI", "unexpected end of header."},
      {"inside the header", "MAPI" + std::string("\0\x02", 2), "unexpected end of header."},
      {"nothing after the header", "MAPI" + le32(0) + le32(0) + le32(5), "unexpected end of header."},
      {"a pixel byte missing", good.substr(0, good.size() - 1),
       notRead + "it holds 39 of the 40 bytes its header names."},
      {"256 pixels in the CC3+ form read as the CC2 form", bgmBytes(patterned(16, 16), false),
       notRead + "it holds 528 of the 144115188075855888 bytes its header names."},
      {"negative width and height", "MAPI" + le32(0) + le32(uint32_t(-2)) + le32(uint32_t(-3)) + std::string(12, 'x'),
       notRead + "its header names a width or height below 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    dialogs.requests.clear();
    dialogs.answer(put("in", c.bytes));
    BGMapRotateAndFlip(ctx);
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the output is asked for
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
  EXPECT_FALSE(ctx.visibility.count("ProgressBarRotate"));
}

// A map cut short between the save dialog and the read is named, with what befell it, and the run
// stops before it creates anything. (The map is larger than what the stream has read of it ahead
// of the dialog.)
TEST_F(BGMapRotateTest, AnInputCutBeforeItIsReadIsNamed) {
  const std::string in = put("in", bgmBytes(patterned(600, 400), false));
  writeFile(dir.file("out"), "old");
  answer(in, dir.file("out"));
  dialogs.whileOpen = [&](const DialogRecord& r) {
    if (r.kind == DialogKind::SaveFile) {
      ASSERT_EQ(truncate(in.c_str(), 5000), 0);
    }
  };
  BGMapRotateAndFlip(ctx);
  EXPECT_EQ(readFile(dir.file("out")), "old");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"file was not read completely into RAM. Operation stopped. \"" +
                                                       in + "\": it was cut short while it was read."});
  EXPECT_FALSE(ctx.visibility.count("ProgressBarRotate"));
}

// Another program cutting the input short while the run writes must not end the application (a
// mapped file would), and the result never replaces the file that stood under its name.
TEST_F(BGMapRotateTest, AnInputCutMidRunIsSaidAndReplacesNothing) {
  const Picture p = patterned(300, 200);
  const std::string in = put("in", bgmBytes(p, false));
  writeFile(dir.file("out"), "old");
  ctx.onProgress = [&](const std::string&, int64_t value) {
    if (value == 100) {
      ASSERT_EQ(truncate(in.c_str(), 5000), 0);
    }
  };
  answer(in, dir.file("out"));
  BGMapRotateAndFlip(ctx);
  EXPECT_EQ(readFile(dir.file("out")), "old");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{endedEarlySentence(dir.file("in"), kCutWhileRead) +
                                                       keptExistingSentence(dir.file("out"))});
}

// Only the header and the pixels it names are read: a valid map followed by a hole of gigabytes
// costs no more memory than the map.
TEST_F(BGMapRotateTest, ReadsOnlyThePixelsTheHeaderNames) {
  const Picture p = patterned(240, 240);
  const std::string in = put("in", bgmBytes(p, false));
  ASSERT_EQ(truncate(in.c_str(), (int64_t{4} << 30) + 100), 0);
  const long peakBefore = peakMemoryKiB();
  answer(in, dir.file("out"));
  BGMapRotateAndFlip(ctx);
  EXPECT_EQ(readFile(dir.file("out")), bgmBytes(transposed(p), false));
  EXPECT_LT(peakMemoryKiB() - peakBefore, 256 * 1024);
}

TEST_F(BGMapRotateTest, DialogsAndItsOwnInputAsOutput) {
  const Picture p = patterned(2, 3);
  const std::string in = put("Hill.BGM", bgmBytes(p, true));
  answer(in, in);
  BGMapRotateAndFlip(ctx);
  EXPECT_EQ(readFile(in), bgmBytes(transposed(p), true));
  ASSERT_EQ(dialogs.requests.size(), 2u);
  expectDialog(0, DialogKind::OpenFile, "Select Background-Graphics-File for rotating",
               "select a CC-background-graphics file for rotating.");
  expectDialog(1, DialogKind::SaveFile, "Set Name for resulting Background-File",
               "enter name for the new file from rotating.");
  EXPECT_EQ(request(1).suggestedName, "HillROTATED.bgm");
  EXPECT_EQ(request(1).folder, dir.path());
}

}  // namespace
}  // namespace wendrake
