#include "roofs/roofjoin.h"

#include <gtest/gtest.h>

#include "common/enginesteps.h"
#include "roofs/rooffile.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kBar = "ProgressBarJoin";

std::vector<TestRoof> concat(std::vector<TestRoof> a, const std::vector<TestRoof>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<TestRoof> moved(const std::vector<TestRoof>& roofs, int32_t dx, int32_t dy) {
  std::vector<TestRoof> out;
  for (const TestRoof& r : roofs) out.push_back(moved(r, dx, dy));
  return out;
}

class RoofJoinTest : public EngineTest {
 protected:
  // Joins `first` (written as `name`) and `second` ("second") into "out"; the output's bytes, ""
  // when there is none.
  std::string join(const std::string& first, const std::string& second, int32_t left, int32_t top,
                   const std::string& name = "Map12.rfm") {
    dialogs.answer(put(name, first));
    answer(put("second", second), dir.file("out"));
    RoofJoin(ctx, "Roof", left, top);
    EXPECT_FALSE(ctx.visible(kBar));
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
  // Joins where the run must refuse the inputs: only they are answered, the second one only if it is
  // asked for (a first file refused alone never is), and no save dialog may be shown for them.
  void refuse(const std::string& first, const std::string& second, int32_t left, int32_t top) {
    dialogs.requests.clear();
    dialogs.answer(put("Map12.rfm", first));
    put("second", second);
    dialogs.whileOpen = [&](const DialogRecord&) {
      if (dialogs.requests.size() == 2) dialogs.answer(dir.file("second"));
    };
    RoofJoin(ctx, "Roof", left, top);
    dialogs.whileOpen = nullptr;
    for (const DialogRecord& r : dialogs.requests) EXPECT_EQ(r.kind, DialogKind::OpenFile);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_FALSE(fileExists(dir.file("out")));
  }
};

TEST_F(RoofJoinTest, CC2FilesOneAfterTheOther) {
  const std::vector<TestRoof> a = {roofAt(0, 4, 0, 3, 1), roofAt(50, 52, 10, 11, 2), roofAt(7, 8, 7, 9, 3)};
  const std::vector<TestRoof> b = {roofAt(1, 3, 2, 5, 4), roofAt(30, 31, 0, 1, 5)};
  const std::vector<TestRoof> most(1000, roofAt(0, 1, 0, 1, 6));
  struct Case {
    const char* what;
    std::string first, second;
    int32_t left, top;
    std::string output;
  };
  const Case cases[] = {
      {"3 + 2 moved", cc2RoofFile("ROOF", a, 1, 2), cc2RoofFile("ROOF", b, 3, 4), 40, 80,
       cc2RoofFile("ROOF", concat(a, moved(b, 40, 80)), 3, 4)},
      {"nothing in the first", cc2RoofFile("ROOF", {}, 1, 2), cc2RoofFile("ROOF", b, 3, 4), -40, 0,
       cc2RoofFile("ROOF", moved(b, -40, 0), 3, 4)},
      {"nothing in the second", cc2RoofFile("ROOF", a, 1, 2), cc2RoofFile("ROOF", {}, 3, 4), 40, 80,
       cc2RoofFile("ROOF", a, 3, 4)},
      {"a second file that ends after its count keeps the first file's pair", cc2RoofFile("ROOF", a, 1, 2),
       std::string("ROOF") + be32(0), 0, 0, cc2RoofFile("ROOF", a, 1, 2)},
      {"2000 entries together", cc2RoofFile("ROOF", most), cc2RoofFile("ROOF", most), 0, 0,
       cc2RoofFile("ROOF", concat(most, most))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(join(c.first, c.second, c.left, c.top), c.output);
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

TEST_F(RoofJoinTest, CC3FilesGetPackedImagesBehindTheMergedDirectory) {
  // The first file: three roofs, the second with one image, the third stored with padded rows.
  TestRoof single = roofAt(20, 23, 0, 2, 2, false), padded = roofAt(5, 7, 5, 8, 3);
  padded.stride = 10;
  const std::vector<TestRoof> a = {roofAt(0, 4, 0, 3, 1), single, padded};
  // The second file: a four-vertex roof and a plain one.
  TestRoof shaped = roofAt(10, 30, 20, 50, 4);
  shaped.polygon = {{10, 20}, {30, 20}, {30, 50}, {10, 50}};
  const std::vector<TestRoof> b = {shaped, roofAt(0, 1, 0, 1, 5)};
  const std::string first = cc3RoofFile(a, 1, 2);
  const std::string out = join(first, cc3RoofFile(b, 3, 4), 40, 80);
  ASSERT_TRUE(dialogs.messages.empty());

  // The directory ends at 16 + 132 x 5 = 676, where the first exterior image begins; the padded
  // roof's rows are packed; the second file's boxes and used vertices are moved, its unused
  // vertex slots are left as they are.
  padded.stride = 0;
  std::string expected = cc3RoofFile(concat({a[0], single, padded}, moved(b, 40, 80)), 3, 4);
  EXPECT_EQ(expected.substr(16 + 124, 4), le32(676));
  // The one-image roof keeps its interior offset field as read.
  expected.replace(16 + 132 + 128, 4, first.substr(16 + 132 + 128, 4));
  EXPECT_EQ(out, expected);
  EXPECT_EQ(ctx.progress[kBar].maximum, 5);
}

TEST_F(RoofJoinTest, AnImageTheFileDoesNotHoldIsWrittenAsZeros) {
  const std::vector<TestRoof> a = {roofAt(0, 2, 0, 2, 1)};
  const TestRoof lost = roofAt(0, 3, 0, 1, 2), kept = roofAt(9, 10, 9, 11, 3);
  std::string second = cc2RoofFile("ROOF", {lost, kept});
  second.replace(16 + 8, 4, be32(9000));  // the first exterior image lies past the end of the file
  const std::string out = join(cc2RoofFile("ROOF", a), second, 0, 0);
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  "Roof exterior graphics #1 was not read completely into RAM. Filled with zero bytes.",
                                  "input file \"" + dir.file("second") + "\" ends early: 1 of its 4 roof images."}));
  TestRoof zeros = lost;
  zeros.exterior.assign(3, 0);
  EXPECT_EQ(out, cc2RoofFile("ROOF", {a[0], zeros, kept}));

  // Over an existing file the degraded join is given up; each cut input is named.
  dialogs.messages.clear();
  std::string first = cc2RoofFile("ROOF", a);
  first.resize(first.size() - 2);
  EXPECT_EQ(join(first, second, 0, 0), out);
  EXPECT_EQ(dialogs.messages.back(), "input file \"" + dir.file("Map12.rfm") +
                                         "\" ends early: 1 of its 2 roof images. Input file \"" + dir.file("second") +
                                         "\" ends early: 1 of its 4 roof images. The existing file \"" +
                                         dir.file("out") + "\" was kept unchanged.");
}

// One zero budget for the run, within the two files' joint size (a mebibyte at least): 300 entries
// naming images past the end, joined with themselves, would take 2,880,000 bytes of zeros.
TEST_F(RoofJoinTest, ZerosForMissingImagesStayWithinTheInputsSize) {
  std::string input = std::string("ROOF") + be32(300) + be32(0) + be32(0);
  for (int i = 0; i < 300; ++i) input += be16(0) + be16(40) + be16(0) + be16(30) + be32(0) + be32(2400);
  refuse(input, input, 0, 0);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{zeroBudgetMessage(FileItem(dir.file("Map12.rfm")))});
}

TEST_F(RoofJoinTest, RefusesBeforeWritingAnything) {
  const std::string one = cc2RoofFile("ROOF", {roofAt(0, 1, 0, 1, 1)});
  auto head = [](const std::string& tag, int32_t count) { return tag + be32(uint32_t(count)) + be32(0) + be32(0); };
  struct Case {
    const char* what;
    std::string first, second;
    int32_t left;
    std::string message;
  };
  const Case cases[] = {
      {"empty first", "", one, 0, "Empty input file: Map12.rfm"},
      {"empty second", one, "", 0, "Empty input file: second"},
      {"a bridge file", cc2RoofFile("BRDG", {roofAt(0, 1, 0, 1, 1, false)}), one, 0, "No roof file header found: BRDG"},
      {"a foreign tag", head("MAPI", 1), one, 0, "No roof file header found: MAPI"},
      {"forms differ", one, head(kCC3Tag, 1), 0, "Second file type not identical to first roof file: " + kCC3Tag},
      {"no entries in both", head("ROOF", 0), head("ROOF", -2), 0,
       "No roof entries in both files. No output file created."},
      {"a negative count", one, head("ROOF", -1), 0,
       "Operation stopped, a negative number of entries cannot be joined, but there have been 1 + -1 entries "
       "found."},
      // The first file holds its directory: only both counts together refuse it.
      {"1500 + 501", head("ROOF", 1500) + std::string(size_t(roof::entrySize(roof::Form::CC2) * 1500), '\0'),
       head("ROOF", 501), 0,
       "Operation stopped, we can handle only 2000 entries, but there have been 1500 + 501 entries found."},
      {"second directory cut short", one, head("ROOF", 1) + "\x01", 0,
       "Roof directory cut short, no output file created: " + dir.file("second")},
      {"a moved CC2 coordinate beyond 16 bits", one, cc2RoofFile("ROOF", {roofAt(32000, 32001, 0, 1, 2)}), 800,
       "Operation stopped, roof #1 would be moved beyond the coordinates a roof file can hold. No output file "
       "created."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    refuse(c.first, c.second, c.left, 0);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
  }
}

TEST_F(RoofJoinTest, DialogsAndSuggestedNames) {
  const std::string file = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)});
  join(file, file, 0, 0, "Roof012");
  expectDialog(0, DialogKind::OpenFile, "Select first Roof-File for joining", "select a CC-Roof file for joining.");
  expectDialog(1, DialogKind::OpenFile, "Select second Roof-File for joining", "select a CC-Roof file for joining.");
  expectDialog(2, DialogKind::SaveFile, "Set Name for resulting Roof-File",
               "enter name for the new file from joining.");
  EXPECT_EQ(request(2).suggestedName, "Roof012JOINED");
  const std::pair<const char*, const char*> names[] = {
      {"Map12.rfm", "Map12JOINED.rfm"}, {"x.Rfm", "xJOINED.rfm"}, {".rfm", ".rfmJOINED"}};
  for (auto [input, suggested] : names) {
    dialogs.requests.clear();
    join(file, file, 0, 0, input);
    EXPECT_EQ(request(2).suggestedName, suggested);
  }

  // A cancelled second dialog ends the run quietly.
  dialogs.requests.clear();
  dialogs.answer(dir.file("second"));
  dialogs.cancel();
  RoofJoin(ctx, "Roof", 0, 0);
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace wendrake
