#include "archives/gadgettga.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/enginesteps.h"
#include "gadgetfiles.h"
#include "platform/io/macinfo.h"
#include "support/independentreaders.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kBar = "ProgressBar1";
const std::string kStatus = "StaticText3";

class GadgetTga : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directory(dir.file("set"));
  }
  std::vector<std::string> setNames() {
    std::vector<std::string> names;
    for (const FileItem& f : FileItem(dir.file("set")).children()) names.push_back(f.name());
    return names;
  }
  std::string set(const std::string& name) { return readFile(dir.file("set/" + name)); }
  void putInSet(const std::string& name, const std::string& bytes) { writeFile(dir.file("set/" + name), bytes); }

  // Unpacks `archive` (written as `name`) into the folder "set".
  void extract(const std::string& archive, int32_t version, const std::string& name = "Gadget1") {
    dialogs.answer(put(name, archive));
    dialogs.answer(dir.file("set"));
    CC2GadgetExtract(ctx, version);
  }
  // Rebuilds the folder "set" into "new"; returns its bytes (empty when none was written).
  std::string rebuild(int32_t version) {
    dialogs.answer(dir.file("set"));
    dialogs.answer(dir.file("new"));
    CC2GadgetRebuild(ctx, version);
    return fileExists(dir.file("new")) ? readFile(dir.file("new")) : "";
  }
  // Starts a new run: answers a refusal left unused are dropped, requests and messages forgotten.
  void reset() {
    while (dialogs.pendingAnswers()) dialogs.openFile({});
    ctx = ScriptedContext();
    dialogs.messages.clear();
    dialogs.requests.clear();
    std::filesystem::remove_all(dir.file("set"));
    std::filesystem::create_directory(dir.file("set"));
    std::remove(dir.file("new").c_str());
  }
};

class GadgetForms : public GadgetTga, public ::testing::WithParamInterface<int32_t> {
 protected:
  bool cc2() const { return GetParam() == 2; }
};

INSTANTIATE_TEST_SUITE_P(BothForms, GadgetForms, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "CC2" : "CC3"; });

// The 74-byte archive, written out by hand from the layout.
std::string goldenArchive(bool cc2) {
  const auto images = goldenImages();
  std::string head = cc2 ? std::string("GADG\0\0\0\x02", 8) : std::string("GADG\x02\0\0\0", 8);
  std::string a = cc2 ? std::string("\x00\xAB\x00\x02\x00\x08\x00\x00\x00\x1C", 10)
                      : std::string("\xAB\x00\x02\x00\x08\x00\x1C\x00\x00\x00", 10);
  std::string b = cc2 ? std::string("\x01\x23\x00\x05\x00\x06\x00\x00\x00\x2C", 10)
                      : std::string("\x23\x01\x05\x00\x06\x00\x2C\x00\x00\x00", 10);
  return head + a + b + pixelBytes(images[0].picture.pixels, cc2) + pixelBytes(images[1].picture.pixels, cc2);
}

TEST_P(GadgetForms, GoldenArchiveRebuiltFromTwoImages) {
  const auto images = goldenImages();
  putInSet("Gadget1-0AB-0001.tga", tgaBytes(images[0].picture));
  // Stored bottom row first, and behind an image id of 5 bytes: the same picture comes out.
  putInSet("Gadget1-123-0002.tga", tgaBytes(images[1].picture, {.descriptor = 0x01, .id = "12345"}));
  const std::string archive = rebuild(GetParam());
  ASSERT_EQ(archive.size(), 74u);
  EXPECT_EQ(archive, goldenArchive(cc2()));
  EXPECT_EQ(archive, gadgetBytes(images, cc2()));
  if (const MacInfo info = readMacInfo(dir.file("new")); !info.type.empty()) {
    EXPECT_EQ(info.type, "GADG");
    EXPECT_EQ(info.creator, "ZIVO");
  }

  EXPECT_EQ(request(1).title, "Create new CC" + std::to_string(GetParam()) + " File for Output");
  EXPECT_EQ(request(1).prompt, "enter name for the new file to re-build with 2 entries");
  EXPECT_EQ(request(1).filter, "special/any");
  const FileRequest& folder = request(0);
  EXPECT_EQ(folder.title, "Select Gadgets-Folder for Input");
  EXPECT_EQ(folder.prompt, "select a folder with the graphical content for re-building new 'Gadget#' file");
  EXPECT_EQ(folder.actionCaption, "Select");
  EXPECT_EQ(request(1).actionCaption, "Create");
  EXPECT_EQ(request(1).suggestedName, "new Gadget#");
  EXPECT_EQ(request(1).folder, dir.path());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(ctx.text(kStatus), "2 entries processed.");
  EXPECT_TRUE(ctx.visible(kStatus));
  EXPECT_FALSE(ctx.visible(kBar));
  EXPECT_EQ(ctx.progress[kBar].maximum, 2);
}

TEST_P(GadgetForms, GoldenArchiveExtractsToTopDownTgasThatReadBackExactly) {
  const auto images = goldenImages();
  extract(goldenArchive(cc2()), GetParam());
  EXPECT_EQ(setNames(), (std::vector<std::string>{"Gadget1-0AB-0000.tga", "Gadget1-123-0001.tga"}));
  EXPECT_EQ(set("Gadget1-0AB-0000.tga"), tgaBytes(images[0].picture));
  EXPECT_EQ(set("Gadget1-123-0001.tga"), tgaBytes(images[1].picture));
  if (const MacInfo info = readMacInfo(dir.file("set/Gadget1-0AB-0000.tga")); !info.type.empty()) {
    EXPECT_EQ(info.type, "TPIC");
  }
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(ctx.text(kStatus), "2 entries processed.");
  EXPECT_TRUE(ctx.visible(kStatus));
  EXPECT_FALSE(ctx.visible(kBar));
  EXPECT_EQ(ctx.progress[kBar].maximum, 2);
  EXPECT_EQ(ctx.progress[kBar].value, 1);

  const std::string v = std::to_string(GetParam());
  expectDialog(0, DialogKind::OpenFile, "Select CC" + v + " Gadget# File for Input",
               "select a file named 'Gadget0' or 'Gadget1' for extracting the graphical content");
  EXPECT_EQ(request(1).title, "Select Folder for Output");
  EXPECT_EQ(request(1).prompt, "select a folder for output of more than 700 TARGA-files");
  EXPECT_EQ(request(1).actionCaption, "Select");

  expectIndependentReaders();
  const std::string files = " " + dir.file("set/Gadget1-0AB-0000.tga") + " " + dir.file("set/Gadget1-123-0001.tga");
  std::vector<uint16_t> expected = channelsOf(images[0].picture);
  const auto more = channelsOf(images[1].picture);
  expected.insert(expected.end(), more.begin(), more.end());
  EXPECT_EQ(pillowChannels(files), expected);
}

TEST_P(GadgetForms, ExtractThenRebuildGivesTheSameBytes) {
  // Ids of every width, an image of one row and one of no pixels.
  const std::vector<GadgetImage> images = {
      {0x000, patterned(2, 3, 7)}, {0xFFF, patterned(5, 1, 8)}, {0x1ABC, patterned(1, 4, 9)}, {0x7, Picture{}}};
  const std::string archive = gadgetBytes(images, cc2());
  extract(archive, GetParam());
  EXPECT_EQ(setNames().size(), 4u);
  EXPECT_EQ(rebuild(GetParam()), archive);
}

// Every refusal needs only the archive, so it comes before the folder dialog.
TEST_F(GadgetTga, VersionAndCountRefusalsWriteNothingAndAskForNoFolder) {
  const auto images = goldenImages();
  struct Case {
    std::string archive;
    int32_t version;
    std::string message;
  };
  auto withCount = [](uint32_t count, bool cc2) { return "GADG" + gadget32(count, cc2) + std::string(10, '\0'); };
  const Case cases[] = {
      {gadgetBytes(images, true), 3, "GADG file found of CC2, stopped!"},
      {gadgetBytes(images, false), 2, "GADG file found of CC3, stopped!"},
      {"GADX" + gadgetBytes(images, true).substr(4), 2, "no valid GADG-header found!"},
      {"GA", 2, "no valid GADG-header found!"},
      {withCount(1, false), 3, "CC4/CC5/CCM/RtB *.gdg file found!"},
      {withCount(257, false), 3, "CC4/CC5/CCM/RtB *.gdg file found!"},
      {withCount(256, false), 3, "GADG file found of CC2, stopped!"},
      // The CC2 reading of that archive's count is 65536.
      {withCount(256, false), 2, "out of bounds: can handle only 2000 entries max."},
      {withCount(0, true), 2, "out of bounds: can handle only 2000 entries max."},
      {withCount(2001, true), 2, "out of bounds: can handle only 2000 entries max."},
      {withCount(0xFFFFFFFF, false), 3, "out of bounds: can handle only 2000 entries max."},
      {"", 2, "empty file: Gadget1"},
      {"GADG", 2, "input file \"" + dir.file("Gadget1") + "\" ends early: its entry count."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    reset();
    extract(c.archive, c.version);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(setNames().empty());
    EXPECT_FALSE(ctx.visible(kBar));
    EXPECT_FALSE(ctx.visible(kStatus));
  }
}

TEST_F(GadgetTga, GapRaisesRunningNumbersFromItsPosition) {
  std::vector<GadgetImage> images(10, {0x1, patterned(1, 1)});
  const std::string archive = gadgetBytes(images, true);
  struct Case {
    std::string field;
    int row;
    std::vector<int> numbers;  // of entries 4, 5 and 9
  };
  const Case cases[] = {
      {"", 0, {4, 5, 9}},      {"5", 0, {4, 6, 10}},   {"5", 65, {4, 71, 75}},  {"0", 2, {7, 8, 12}},
      {"abc", 0, {5, 6, 10}},  {"-1", 3, {4, 5, 9}},   {"2001", 3, {4, 5, 9}},  {"2001x", 3, {4, 5, 9}},
      {"10", 3, {4, 5, 9}},    {" 5.7", 0, {4, 6, 10}},
  };
  for (const Case& c : cases) {
    reset();
    ctx.texts["EditField1"] = c.field;
    ctx.selections["PopupMenu1"] = c.row;
    extract(archive, 2);
    const auto names = setNames();
    ASSERT_EQ(names.size(), 10u) << c.field;
    for (size_t k = 0; k < 3; ++k) {
      const size_t entry = std::vector<size_t>{4, 5, 9}[k];
      char name[32];
      std::snprintf(name, sizeof name, "Gadget1-001-%04d.tga", c.numbers[k]);
      EXPECT_EQ(names[entry], name) << "field '" << c.field << "' row " << c.row;
    }
  }
}

TEST_F(GadgetTga, FullDirectoryWithGapNearItsEnd) {
  // 2000 entries of no pixels, a gap of 66 at 1990: the last ten numbers run from 2056 to 2065.
  std::string archive = "GADG" + be32(2000);
  for (int i = 0; i < 2000; ++i) archive += gadgetEntry(uint16_t(i), 0, 0, 20008, true);
  ctx.texts["EditField1"] = "1990";
  ctx.selections["PopupMenu1"] = 65;
  extract(archive, 2);
  const auto names = setNames();
  ASSERT_EQ(names.size(), 2000u);
  EXPECT_EQ(names[1989], "Gadget1-7C5-1989.tga");
  EXPECT_EQ(names[1990], "Gadget1-7C6-2056.tga");
  EXPECT_EQ(names[1999], "Gadget1-7CF-2065.tga");
  EXPECT_EQ(set(names[0]).size(), 18u);
  EXPECT_EQ(ctx.text(kStatus), "2000 entries processed.");
}

// An entry the archive cuts comes out full size with zeros for what is missing, but never in place
// of an existing file; the report names the archive and what it lacks.
TEST_F(GadgetTga, TruncatedArchivePadsItsEntriesWhereNoFileStood) {
  // Entry 0 whole; entry 1 cut by the end (6 of its 24 bytes missing); entry 2 wholly past the end.
  const Picture a = patterned(2, 2, 3), b = patterned(3, 4, 4);
  const std::string directory =
      gadgetEntry(0xA, 2, 4, 38, false) + gadgetEntry(0xB, 4, 6, 46, false) + gadgetEntry(0xD, 1, 4, 5000, false);
  const std::string archive =
      "GADG" + le32(3) + directory + pixelBytes(a.pixels, false) + pixelBytes(b.pixels, false).substr(0, 18);
  ASSERT_EQ(archive.size(), 64u);
  putInSet("Gadget1-00D-0002.tga", "an older file");
  extract(archive, 3);
  EXPECT_EQ(setNames(),
            (std::vector<std::string>{"Gadget1-00A-0000.tga", "Gadget1-00B-0001.tga", "Gadget1-00D-0002.tga"}));
  EXPECT_EQ(set("Gadget1-00A-0000.tga"), tgaBytes(a));
  const std::string cut = set("Gadget1-00B-0001.tga");
  EXPECT_EQ(cut.substr(0, 18 + 18), tgaBytes(b).substr(0, 18 + 18));
  EXPECT_EQ(cut.substr(36), std::string(6, '\0'));
  EXPECT_EQ(set("Gadget1-00D-0002.tga"), "an older file");
  EXPECT_EQ(ctx.text(kStatus), "3 entries processed.");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{
                                  "input file \"" + dir.file("Gadget1") +
                                  "\" ends early: the pixel words of 2 "
                                  "entries. One image was written with zeros in place of what is missing. The existing "
                                  "file \"" +
                                  dir.file("set/Gadget1-00D-0002.tga") + "\" was kept unchanged."});
  // Without the older file the entry past the end is written too, all zeros.
  reset();
  extract(archive, 3);
  EXPECT_EQ(set("Gadget1-00D-0002.tga"), tgaHeader({.width = 2, .height = 1}) + std::string(4, '\0'));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"input file \"" + dir.file("Gadget1") +
                                     "\" ends early: the pixel words of 2 "
                                     "entries. Two images were written with zeros in place of what is missing."});
}

// The end cuts a pixel word in half: its byte present is data, the missing one 0.
TEST_P(GadgetForms, LastHalfWordOfACutArchiveIsKept) {
  const std::string archive = "GADG" + gadget32(2, cc2()) + gadgetEntry(0x1, 1, 4, 28, cc2()) +
                              gadgetEntry(0x2, 0, 0, 28, cc2()) + "\x11\x22\x33";
  extract(archive, GetParam());
  const std::string words = cc2() ? std::string("\x22\x11\x00\x33", 4) : std::string("\x11\x22\x33\x00", 4);
  EXPECT_EQ(set("Gadget1-001-0000.tga"), tgaHeader({.width = 2, .height = 1}) + words);
}

TEST_F(GadgetTga, ZerosOfTheWholeRunStayWithinTheArchivesLengthOrAMebibyte) {
  // 100 entries of 512 x 128 words (131,072 bytes each), all past the end of a 1,008-byte archive:
  // a run writes at least 1 MiB of zeros, but no more, so it stops after 8 of them.
  std::string directory;
  for (uint16_t i = 0; i < 100; ++i) directory += gadgetEntry(i, 128, 1024, 100000, true);
  const std::string archive = "GADG" + be32(100) + directory;
  ASSERT_EQ(archive.size(), 1008u);
  extract(archive, 2);
  const std::vector<std::string> names = setNames();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names.back(), "Gadget1-007-0007.tga");
  for (const std::string& name : names)
    EXPECT_EQ(set(name), tgaHeader({.width = 512, .height = 128}) + std::string(131072, '\0'));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{zeroBudgetMessage(FileItem(dir.file("Gadget1"))) +
                                                       " input file \"" + dir.file("Gadget1") +
                                                       "\" ends early: the pixel words of 8 entries. Eight images "
                                                       "were written with zeros in place of what is missing. " +
                                                       setStoppedSentence(8, 100)});
  EXPECT_FALSE(ctx.visible(kStatus));
  EXPECT_FALSE(ctx.visible(kBar));
}

TEST_F(GadgetTga, DirectoryCutByTheEndReadsAsZerosAndIsReported) {
  // Two entries claimed, one there, a byte of the next: its id's high byte, the rest zeros.
  extract("GADG" + be32(2) + gadgetEntry(0x5, 0, 0, 0, true) + "\x01", 2);
  EXPECT_EQ(setNames(), (std::vector<std::string>{"Gadget1-005-0000.tga", "Gadget1-100-0001.tga"}));
  EXPECT_EQ(set("Gadget1-100-0001.tga"), tgaHeader({}));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"input file \"" + dir.file("Gadget1") +
                                     "\" ends early: the directory records of 1 "
                                     "entry. One image was written with zeros in place of what is missing."});
  // A count and no directory: every entry is short, and an image of no size.
  reset();
  extract(std::string("GADG\x03\0\0\0", 8), 3);
  EXPECT_EQ(setNames(), (std::vector<std::string>{"Gadget1-000-0000.tga", "Gadget1-000-0001.tga",
                                                  "Gadget1-000-0002.tga"}));
  EXPECT_EQ(set("Gadget1-000-0002.tga"), tgaHeader({}));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"input file \"" + dir.file("Gadget1") +
                                     "\" ends early: the directory records of 3 "
                                     "entries. Three images were written with zeros in place of what is missing."});
  EXPECT_EQ(ctx.text(kStatus), "3 entries processed.");
  // An entry without pixels needs no offset: a record cut in its offset alone is whole enough.
  reset();
  extract("GADG" + be32(1) + gadgetEntry(0x5, 0, 0, 0, true).substr(0, 6), 2);
  EXPECT_EQ(setNames(), std::vector<std::string>{"Gadget1-005-0000.tga"});
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GadgetTga, OddRowBytesGiveAConsistentImage) {
  const Picture p = patterned(2, 2, 5);
  const std::string archive = "GADG" + be32(1) + gadgetEntry(0x1, 2, 5, 18, true) + pixelBytes(p.pixels, true);
  extract(archive, 2);
  // Whole words only: two per row, so the file holds all the pixels its header names.
  EXPECT_EQ(set("Gadget1-001-0000.tga"), tgaBytes(p));
}

TEST_F(GadgetTga, NamesThatWouldLeaveTheFolderOrReplaceTheArchiveAreNotWritten) {
  extract(gadgetBytes(goldenImages(), true), 2, "._Gadget1");
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("set")));
  // An archive named like its own first image, unpacked into its own folder.
  const std::string self = "0123456789-0AB-0000.tga";
  const std::string archive = gadgetBytes(goldenImages(), true);
  dialogs.answer(put(self, archive));
  dialogs.answer(dir.path());
  CC2GadgetExtract(ctx, 2);
  EXPECT_EQ(readFile(dir.file(self)), archive);
  EXPECT_TRUE(fileExists(dir.file("0123456789-123-0001.tga")));
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{
                "Two entries were skipped: their names would leave the chosen folder or replace the archive.",
                "One entry was skipped: its name would leave the chosen folder or replace the archive."}));
}

TEST_F(GadgetTga, RebuildOrdersByRunningNumberAndClosesGaps) {
  const Picture p3 = patterned(1, 1, 3), p7 = patterned(2, 1, 7), p8 = patterned(1, 2, 8), late = patterned(2, 2, 9);
  putInSet("Gadget1-003-0008.tga", tgaBytes(p8));
  putInSet("Gadget1-001-0003.tga", tgaBytes(p3));
  putInSet("A-002-0007.tga", tgaBytes(patterned(3, 3, 1)));  // replaced by the later file of number 7
  putInSet("B-0FF-0007.TGA", tgaBytes(p7));
  putInSet("Gadget1-001-2001.tga", tgaBytes(late));           // beyond the running numbers
  putInSet("Gadget1-001--001.tga", tgaBytes(late));           // a negative number
  putInSet("-0AB-0005.tga", tgaBytes(late));                  // 13 characters
  putInSet("Gadget1-001-0009.txt", "not an image");
  std::filesystem::create_directory(dir.file("set/Gadget1-001-0010"));  // a folder not named like an image
  putInSet("._Gadget1-001-0011.tga", "AppleDouble");          // a sidecar: not listed, not counted
  const std::string archive = rebuild(2);
  EXPECT_EQ(archive, gadgetBytes({{0x001, p3}, {0x0FF, p7}, {0x003, p8}}, true));
  // The prompt counts every item but the sidecar.
  EXPECT_EQ(request(1).prompt, "enter name for the new file to re-build with 9 entries");
  EXPECT_EQ(ctx.progress[kBar].maximum, 8);
  EXPECT_EQ(ctx.text(kStatus), "3 entries processed.");
}

TEST_F(GadgetTga, RebuildOfAFolderWithoutImagesSaysSo) {
  putInSet("notes.txt", "x");
  EXPECT_EQ(rebuild(3), std::string("GADG\0\0\0\0", 8));
  EXPECT_EQ(ctx.text(kStatus), "0 entries processed.");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"no gadget image (a TGA file named like Gadget1-0AB-0012.tga) "
                                                       "was found in the folder \"" + dir.file("set") +
                                                       "\": the archive holds no image."});
}

// An id wider than the entry's 16 bits would come back as another id: the file is named instead.
TEST_F(GadgetTga, RebuildRefusesAnIdTheArchiveCannotHold) {
  writeFile(dir.file("new"), "old");
  putInSet("G-12345-0001.tga", tgaBytes(patterned(1, 1)));
  EXPECT_EQ(rebuild(3), "old");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"file \"" + dir.file("set/G-12345-0001.tga") +
                                                       "\" names an id above FFFF; a gadget archive holds ids of at "
                                                       "most four hexadecimal digits. Operation stopped."});
  EXPECT_EQ(dialogs.requests.size(), 1u);
  // Leading zeros do not make an id larger.
  reset();
  putInSet("G-0FFFF-0001.tga", tgaBytes(patterned(1, 1)));
  EXPECT_EQ(rebuild(3), gadgetBytes({{0xFFFF, patterned(1, 1)}}, false));
}

TEST_F(GadgetTga, RebuildRefusesAndKeepsTheOldFile) {
  struct Case {
    std::string tga;
    std::string message;
    bool laterOffender = false;  // an 8-bit image behind it, which the message does not name
  };
  const Picture p = patterned(2, 2);
  const Case cases[] = {
      {tgaHeader({.width = 1, .height = 1, .depth = 24}) + "abc",
       "one or more images are not in 16-bit encoded: file Gadget1-002-0002.tga is a 24-bit Uncompressed, "
       "True-color Image. Operation stopped.",
       true},
      {tgaHeader({.width = 1, .height = 1, .type = 10}) + "ab",
       "one or more images are not in 16-bit encoded: file Gadget1-002-0002.tga is a 16-bit RLE-compressed, "
       "True-color Image. Operation stopped.",
       true},
      {tgaBytes(p).substr(0, 24), "file \"" + dir.file("set/Gadget1-002-0002.tga") +
                                      "\" holds fewer pixels than its header names. Operation "
                                      "stopped."},
      {tgaHeader({.width = 32768, .height = 0}), "file \"" + dir.file("set/Gadget1-002-0002.tga") +
                                                     "\" is 32768 pixels wide; a gadget archive holds rows of at "
                                                     "most 32767 pixels. Operation stopped."},
  };
  for (const Case& c : cases) {
    reset();
    writeFile(dir.file("new"), "old");
    putInSet("Gadget1-001-0001.tga", tgaBytes(p));
    putInSet("Gadget1-002-0002.tga", c.tga);
    if (c.laterOffender) putInSet("Gadget1-003-0003.tga", tgaHeader({.width = 1, .height = 1, .depth = 8}) + "a");
    EXPECT_EQ(rebuild(2), "old");
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the new file is named
    EXPECT_FALSE(ctx.visible(kBar));
  }
  // A depth of 15 is taken, its words as stored.
  reset();
  putInSet("Gadget1-001-0001.tga", tgaBytes(p, {.depth = 15}));
  EXPECT_EQ(rebuild(2), gadgetBytes({{1, p}}, true));
}

// One entry too many is refused. As in every rebuild of a set, the count comes before each image's
// kind.
TEST_F(GadgetTga, RebuildRefusesMoreEntriesThanAnArchiveHolds) {
  struct Case {
    std::string image1500;
    int highest;
    std::string message;
  };
  const std::string twentyFourBit = tgaHeader({.width = 1, .height = 1, .depth = 24}) + "abc";
  const Case cases[] = {
      {tgaHeader({}), 2000, "out of bounds: can handle only 2000 entries max."},
      {twentyFourBit, 2000, "out of bounds: can handle only 2000 entries max."},
      {twentyFourBit, 1999,
       "one or more images are not in 16-bit encoded: file G-5DC-1500.tga is a 24-bit Uncompressed, True-color "
       "Image. Operation stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    reset();
    for (int k = 0; k <= c.highest; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "G-%03X-%04d.tga", k & 0xFFF, k);
      putInSet(name, k == 1500 ? c.image1500 : tgaHeader({}));
    }
    EXPECT_EQ(rebuild(2), "");
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(dialogs.requests.size(), 1u);
  }
}

// Runs `change` when the pixel pass starts: the bar is shown a second time.
class ChangingContext : public ScriptedContext {
 public:
  std::function<void()> change;
  int shown = 0;
  void setVisible(const std::string& control, bool v) override {
    ScriptedContext::setVisible(control, v);
    if (control == "ProgressBar1" && v && ++shown == 2) change();
  }
};

// Images gone or changed under the run leave filler of their size in the archive, which is then
// written only where no file of its name stood.
TEST_F(GadgetTga, ImagesGoneOrChangedByThePixelPassKeepTheirPlace) {
  const Picture a = patterned(2, 1, 1), b = patterned(1, 2, 2), c = patterned(2, 2, 3);
  const std::string expected = gadgetBytes({{1, a}, {2, b}, {3, c}}, false);
  const size_t pixels = 8 + 30;
  const std::string gone = "file \"" + dir.file("set/G-001-0000.tga") +
                           "\" was gone when its pixels were copied; its image is filled with FFFF words.";
  const std::string changed = "file \"" + dir.file("set/G-002-0001.tga") +
                              "\" changed while the archive was written; its image is filled with zeros.";
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    reset();
    if (existing) writeFile(dir.file("new"), "old");
    putInSet("G-001-0000.tga", tgaBytes(a));
    putInSet("G-002-0001.tga", tgaBytes(b));
    putInSet("G-003-0002.tga", tgaBytes(c));
    ChangingContext changing;
    changing.change = [&] {
      std::remove(dir.file("set/G-001-0000.tga").c_str());
      putInSet("G-002-0001.tga", tgaBytes(patterned(1, 1, 9)));
    };
    dialogs.answer(dir.file("set"));
    dialogs.answer(dir.file("new"));
    CC2GadgetRebuild(changing, 3);
    if (existing) {
      EXPECT_EQ(readFile(dir.file("new")), "old");
      EXPECT_EQ(dialogs.messages, (std::vector<std::string>{gone, changed + " The existing file \"" + dir.file("new") +
                                                                      "\" was kept unchanged."}));
      EXPECT_FALSE(changing.visible(kStatus));
    } else {
      EXPECT_EQ(readFile(dir.file("new")), expected.substr(0, pixels) + std::string(4, '\xFF') +
                                               std::string(4, '\0') + expected.substr(pixels + 8));
      EXPECT_EQ(dialogs.messages, (std::vector<std::string>{gone, changed}));
      EXPECT_EQ(changing.text(kStatus), "3 entries processed.");
    }
  }
}

TEST_F(GadgetTga, RebuildChoices) {
  // Cancelled dialogs end silently; a file chosen as the folder is named.
  dialogs.cancel();
  CC2GadgetRebuild(ctx, 2);
  dialogs.answer(dir.file("set"));
  dialogs.cancel();
  CC2GadgetRebuild(ctx, 2);
  EXPECT_TRUE(dialogs.messages.empty());
  dialogs.answer(put("plain", "x"));
  CC2GadgetRebuild(ctx, 2);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Please select a directory/folder for input"});
  EXPECT_EQ(dialogs.requests.size(), 4u);
  EXPECT_FALSE(fileExists(dir.file("new")));
}

}  // namespace
}  // namespace wendrake
