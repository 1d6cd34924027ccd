/*
 * Runs the extraction and rebuild commands end to end, using scripted dialog answers and a context
 * that records what it shows. Each test writes an archive or a folder of files into a temporary
 * directory and queues answers in the order the command asks for them. It then runs the command
 * and checks the files, messages, dialog requests and status texts left behind. Archives here are
 * a 32-bit count followed by three tables of 100 little-endian 32-bit values (offsets, widths,
 * heights), so pixel words begin at byte 4 + 3 × 400 = 1204.
 */
#include "archives/intrfacetga.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archives/intrfacearchive.h"
#include "common/enginesteps.h"
#include "support/archivefiles.h"
#include "support/independentreaders.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Keeps every status text a run shows, not only the last.
class RecordingContext : public ScriptedContext {
 public:
  // Records only texts sent to the status control, then hands every text to the base so the latest
  // one can still be read back.
  void setText(const std::string& control, const std::string& t) override {
    if (control == intrface::kStatusText) statusTexts.push_back(t);
    ScriptedContext::setText(control, t);
  }
  std::vector<std::string> statusTexts;
};

// The picture as the extraction must write it: each 5-6-5 word as our pixel word.
Picture asPixelWords(Picture p) {
  for (uint16_t& w : p.pixels) w = intrface::toPixelWord(w);
  return p;
}

// Replaces only the leading 32-bit entry count and leaves the tables and pixels as they were. This
// lets a test claim more or fewer entries than the archive really holds.
std::string withCount(std::string archive, int32_t count) { return le32(uint32_t(count)) + archive.substr(4); }

class IntrfaceTga : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Every test starts with an empty "set" folder, which serves as the extraction target or the
    // rebuild input.
    fs::create_directory(dir.file("set"));
  }
  std::vector<std::string> setNames() const {
    std::vector<std::string> names;
    for (const FileItem& f : FileItem(dir.file("set")).children()) names.push_back(f.name());
    return names;
  }
  std::string set(const std::string& name) const { return readFile(dir.file("set/" + name)); }
  void extract(const std::string& archive) {
    // Answers are queued in the order extraction asks for them: the archive file first, then the
    // output folder.
    dialogs.answer(put("Intrface.cc2", archive));
    dialogs.answer(dir.file("set"));
    ExtractIntrfaceCC2(rec);
  }
  // Rebuilds the folder "set" into "new"; its bytes, empty when none was written.
  std::string rebuild() {
    dialogs.answer(dir.file("set"));
    dialogs.answer(dir.file("new"));
    RebuildIntrfaceCC2(rec);
    return fileExists(dir.file("new")) ? readFile(dir.file("new")) : "";
  }
  void putInSet(const std::string& name, const std::string& bytes) { writeFile(dir.file("set/" + name), bytes); }
  // Files that are no interface images, so that a folder reaches the 19 items a rebuild asks for.
  void fillSet(size_t count) {
    for (size_t i = 0; i < count; ++i) putInSet("note" + std::to_string(100 + i) + ".txt", "x");
  }
  // Checked after failed runs too: both progress bars must be hidden however the run ends.
  bool barsHidden() const { return !rec.visible(intrface::kRunBar) && !rec.visible(intrface::kRowBar); }

  RecordingContext rec;
};

// ---- Extraction ---------------------------------------------------------------------------------

TEST_F(IntrfaceTga, GameArchiveBecomesNineteenTgasInTheFolder) {
  std::vector<ArchiveImage> images;
  // Sizes and seeds vary per image, so swapped or misplaced images would not match their expected
  // files.
  for (int i = 0; i < 19; ++i) images.push_back({"", patterned(i % 5, i % 3 + 1, uint32_t(i))});
  extract(fxArchiveBytes(images));

  std::vector<std::string> expected;
  for (int i = 0; i < 19; ++i) expected.push_back(intrface::tgaName(i));
  ASSERT_EQ(setNames(), expected);
  for (int i = 0; i < 19; ++i) EXPECT_EQ(set(expected[size_t(i)]), tgaBytes(asPixelWords(images[size_t(i)].picture)));
  EXPECT_TRUE(dialogs.messages.empty());
  expectDialog(0, DialogKind::OpenFile, "Select Intrface.cc2 File for Input",
               "select a file named 'Intrface.cc2' for extracting the graphical content");
  EXPECT_EQ(dialogs.requests[1].kind, DialogKind::Folder);
  EXPECT_EQ(request(1).title, "Select Folder for Output");
  EXPECT_EQ(request(1).prompt, "select a folder for output of 19 TARGA-files");
  EXPECT_EQ(request(1).actionCaption, "Select");
  EXPECT_EQ(request(1).folder, dir.path());
  // The run shows two phase texts, then one text per image, then the summary. That is why the
  // second-to-last recorded text belongs to image 18.
  EXPECT_EQ(rec.statusTexts.front(), "Reading the header-table...");
  EXPECT_EQ(rec.statusTexts[1], "Reading the image datas...");
  EXPECT_EQ(rec.statusTexts[2], "Processing image #0");
  EXPECT_EQ(rec.statusTexts[rec.statusTexts.size() - 2], "Processing image #18");
  EXPECT_EQ(rec.text(intrface::kStatusText), "19 entries processed.");
  EXPECT_TRUE(barsHidden());
}

TEST_F(IntrfaceTga, CountOutsideOneToHundredIsRefusedAndOtherCountsWarned) {
  // One hundred 1 x 1 images give pixels to every entry for any accepted count up to 100.
  const std::string archive = fxArchiveBytes(archiveImages(100, 1, 1));
  struct Case {
    int32_t count;
    std::string message;  // empty: none
    size_t files;
  };
  const Case cases[] = {
      {0, intrface::kOutOfBounds, 0},
      {-1, intrface::kOutOfBounds, 0},
      {101, intrface::kOutOfBounds, 0},
      {1, "wrong number of entries found: 1 - 19 entries expected.", 1},
      {20, "wrong number of entries found: 20 - 19 entries expected.", 20},
      {100, "wrong number of entries found: 100 - 19 entries expected.", 100},
      {19, "", 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    fs::remove_all(dir.file("set"));
    fs::create_directory(dir.file("set"));
    while (dialogs.pendingAnswers()) dialogs.openFile({});
    dialogs.messages.clear();
    dialogs.requests.clear();
    // A fresh context keeps the status texts of earlier cases out of this case's checks.
    rec = RecordingContext();
    extract(withCount(archive, c.count));
    EXPECT_EQ(dialogs.messages, c.message.empty() ? std::vector<std::string>{} : std::vector{c.message});
    EXPECT_EQ(setNames().size(), c.files);
    EXPECT_TRUE(barsHidden());
    if (c.files == 0) {
      EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the folder is asked for
      EXPECT_TRUE(rec.statusTexts.empty());
    } else {
      EXPECT_EQ(rec.text(intrface::kStatusText), std::to_string(c.count) + " entries processed.");
    }
  }
}

TEST_F(IntrfaceTga, EmptyInputIsNamedAndACancelledDialogDoesNothing) {
  // The three runs are: cancelled at the archive, archive answered but folder cancelled, and an
  // empty archive. The four requests (1 + 2 + 1) show that the empty file is reported before any
  // folder is asked for.
  dialogs.cancel();
  ExtractIntrfaceCC2(rec);
  dialogs.answer(put("x", fxArchiveBytes(archiveImages(19, 1, 1))));
  dialogs.cancel();
  ExtractIntrfaceCC2(rec);
  EXPECT_TRUE(dialogs.messages.empty());
  dialogs.answer(put("Intrface.cc2", ""));
  ExtractIntrfaceCC2(rec);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"empty file: Intrface.cc2"});
  EXPECT_EQ(dialogs.requests.size(), 4u);
  EXPECT_TRUE(setNames().empty());
  EXPECT_TRUE(rec.statusTexts.empty());
}

// A cut archive: an image the end cuts keeps its full size with zeros for the missing words, but
// never in place of an existing file; one wider than a TGA is skipped.
TEST_F(IntrfaceTga, ImagesCutByTheEndArePaddedWhereNoFileStoodOrSkipped) {
  std::vector<ArchiveImage> images = archiveImages(3, 4, 3);
  std::string archive = fxArchiveBytes(images);
  // Image 2 is 4 x 3 = 12 words. Cutting 5 bytes removes words 10 and 11 and the high byte of word
  // 9.
  archive.resize(archive.size() - 5);  // cuts the last image's last two and a half words
  // Slot 3: one word from the end of the file; slot 4: too wide.
  auto setSlot = [&](int table, int slot, uint32_t v) { archive.replace(size_t(4 + 400 * table + 4 * slot), 4, le32(v)); };
  // Slot 3 becomes a 1 x 1 image whose offset equals the file's length, so its only word is
  // missing. Its target file already exists, so that file is kept rather than padded.
  setSlot(0, 3, uint32_t(archive.size()));
  setSlot(1, 3, 1);
  setSlot(2, 3, 1);
  // A width of 70000 does not fit a TGA's 16-bit width field, so entry 4 is skipped and no
  // Intrface-0004.tga appears.
  setSlot(0, 4, 1204);
  setSlot(1, 4, 70000);
  setSlot(2, 4, 1);
  putInSet("Intrface-0003.tga", "an older file");
  extract(withCount(archive, 5));

  EXPECT_EQ(setNames(), (std::vector<std::string>{"Intrface-0000.tga", "Intrface-0001.tga", "Intrface-0002.tga",
                                                  "Intrface-0003.tga"}));
  EXPECT_EQ(set("Intrface-0001.tga"), tgaBytes(asPixelWords(images[1].picture)));
  Picture cut = images[2].picture;
  // The file's bytes are little-endian, so the surviving first byte of word 9 is its low byte.
  cut.pixels[11] = cut.pixels[10] = 0;
  cut.pixels[9] &= 0x00FF;
  EXPECT_EQ(set("Intrface-0002.tga"), tgaBytes(asPixelWords(cut)));
  EXPECT_EQ(set("Intrface-0003.tga"), "an older file");
  // Messages come in run order: the count warning, then one combined shortage report naming the
  // padded image and the kept file, then the skip.
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"wrong number of entries found: 5 - 19 entries expected.",
                                      "input file \"" + dir.file("Intrface.cc2") +
                                          "\" ends early: the pixel words of 2 entries. One image was written with "
                                          "zeros in place of what is missing. The existing file \"" +
                                          dir.file("set/Intrface-0003.tga") + "\" was kept unchanged.",
                                      "One entry was skipped: it is wider or higher than a TGA image can be."}));
  EXPECT_EQ(rec.text(intrface::kStatusText), "5 entries processed.");
}

TEST_F(IntrfaceTga, TablesCutByTheEndAreReported) {
  // The count alone: every image is short, of no size.
  extract(le32(19));
  EXPECT_EQ(setNames().size(), 19u);
  // With every table value missing, each of the 19 entries reads as 0 x 0, so each file is a bare
  // header.
  EXPECT_EQ(set("Intrface-0018.tga"), tgaHeader({}));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"input file \"" + dir.file("Intrface.cc2") +
                                     "\" ends early: the table values of "
                                     "19 entries. 19 images were written with zeros in place of what is missing."});
  EXPECT_EQ(rec.text(intrface::kStatusText), "19 entries processed.");
}

TEST_F(IntrfaceTga, ZerosOfTheWholeRunStayWithinTheArchivesLengthOrAMebibyte) {
  // The tables alone (1,204 bytes) naming 100 images of 256 x 256 words: a run writes at least 1 MiB
  // of zeros, but no more, so it stops after eight of them.
  const std::string archive = fxArchiveBytes(archiveImages(100, 256, 256)).substr(0, 1204);
  extract(archive);
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(intrface::tgaName(i));
  EXPECT_EQ(setNames(), expected);
  // The last file written holds only zeros behind its header, since no pixel word exists in the
  // archive.
  EXPECT_EQ(set(expected.back()), tgaHeader({.width = 256, .height = 256}) + std::string(131072, '\0'));
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"wrong number of entries found: 100 - 19 entries expected.",
                                      zeroBudgetMessage(FileItem(dir.file("Intrface.cc2"))) + " input file \"" +
                                          dir.file("Intrface.cc2") +
                                          "\" ends early: the pixel words of 8 entries. Eight "
                                          "images were written with zeros in place of what is missing. Eight of the "
                                          "set's 100 files were written before the run stopped; the other 92 were "
                                          "not (where an earlier run left files of those names, the set there is "
                                          "now partly old)."}));
  EXPECT_TRUE(barsHidden());
}

TEST_F(IntrfaceTga, ArchiveNamedLikeItsFirstImageIsNeverWrittenOver) {
  const std::string archive = fxArchiveBytes(archiveImages(19, 2, 2));
  // The archive is placed in the output folder under the very name entry 0 would be written to.
  putInSet("Intrface-0000.tga", archive);
  dialogs.answer(dir.file("set/Intrface-0000.tga"));
  dialogs.answer(dir.file("set"));
  ExtractIntrfaceCC2(rec);
  EXPECT_EQ(set("Intrface-0000.tga"), archive);
  EXPECT_EQ(setNames().size(), 19u);
  EXPECT_TRUE(fileExists(dir.file("set/Intrface-0018.tga")));
  // Only entry 0 is skipped; the other 18 entries are still written beside the archive.
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"One entry was skipped: its name would replace the archive."});
  EXPECT_EQ(rec.text(intrface::kStatusText), "19 entries processed.");
}

// ---- Rebuild ------------------------------------------------------------------------------------

// Two images, A 4 x 2 numbered 0 and B 3 x 5 numbered 2 (stored bottom row first): 1250 bytes.
TEST_F(IntrfaceTga, TwoImagesMakeTheArchiveLaidOutByteForByte) {
  // The words cover red, green and blue alone, the top bit alone, all bits set, zero, and a mixed
  // value.
  Picture a{4, 2, {0x7FFF, 0x8000, 0x7C00, 0x03E0, 0x001F, 0x0000, 0x1234, 0xFFFF}};
  const Picture b = patterned(3, 5, 7);
  putInSet("Intrface-0000.tga", tgaBytes(a));
  // The descriptor's attribute bits differ from image A's, yet B's words come out in the same
  // plain order.
  putInSet("Intrface-0002.tga", tgaBytes(b, {.descriptor = 0x01}));
  // Two images plus 17 note files make the 19 items a rebuild requires.
  fillSet(17);
  const std::string archive = rebuild();

  // The count is 2. The offsets are 1204 and 1204 + 4 × 2 × 2 = 1220, and B, though numbered 2,
  // fills slot 1 because slots are packed in number order. The total is 1204 + 16 + 30 = 1250
  // bytes.
  std::string expected = le32(2) + le32(1204) + le32(1220) + std::string(98 * 4, '\0');
  expected += le32(4) + le32(3) + std::string(98 * 4, '\0');
  expected += le32(2) + le32(5) + std::string(98 * 4, '\0');
  expected += std::string("\xDF\xFF\x00\x00\x00\xF8\xC0\x07\x1F\x00\x00\x00", 12);
  // For 0x1234: shifting up gives 0x2468, the mask gives 0x2440, and keeping blue 0x14 gives
  // 0x2454.
  expected += le16(uint16_t(((0x1234 << 1) & 0xFFC0) | 0x14)) + std::string("\xDF\xFF", 2);
  for (uint16_t w : b.pixels) expected += le16(intrface::toInterfaceWord(w));
  ASSERT_EQ(expected.size(), 1250u);
  EXPECT_EQ(archive, expected);
  EXPECT_TRUE(dialogs.messages.empty());

  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Folder);
  EXPECT_EQ(request(0).title, "Select Intrface-Folder for Input");
  EXPECT_EQ(request(0).prompt, "select a folder with the graphical content for re-building new 'Intrface.cc2' file.");
  EXPECT_EQ(request(0).actionCaption, "Select");
  EXPECT_EQ(request(0).filter, "");
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
  EXPECT_EQ(request(1).title, "Create new File for Output");
  EXPECT_EQ(request(1).prompt, "enter name for the new file to re-build with 19 entries.");
  EXPECT_EQ(request(1).actionCaption, "Create");
  EXPECT_EQ(request(1).suggestedName, "new Intrface.cc2");
  EXPECT_EQ(request(1).folder, dir.path());
  // Status texts name each image by its file number (0 and 2), not by its slot.
  EXPECT_EQ(rec.statusTexts, (std::vector<std::string>{"Processing 2 entries...", "Processing the image datas...",
                                                       "Processing image #0 (16bit Uncompressed, True-color Image)",
                                                       "Processing image #2 (16bit Uncompressed, True-color Image)",
                                                       "2 entries processed."}));
  EXPECT_TRUE(barsHidden());
}

TEST_F(IntrfaceTga, NumbersOrderTheImagesAndTheLastFileOfANumberWins) {
  // Each image's width tells which file it came from.
  const std::pair<const char*, int> files[] = {
      {"Intrface-0000.tga", 1},      {"Intrface-0003 copy.tga", 2}, {"Intrface-0005.tga", 3},
      {"Intrface-0012.tga", 4},      {"Picture-0012.TGA", 5},       {"012.tga", 6},
      {"Intrface-0100.tga", 7},      {"Intrface--002.tga", 8},      {"0002.tGa", 9},
  };
  for (const auto& [name, width] : files) putInSet(name, tgaBytes(patterned(width, 1)));
  // A folder is neither an image nor one of the counted items. The 9 files plus 10 notes make the
  // 19.
  fs::create_directory(dir.file("set/Intrface-0007"));  // a folder not named like an image
  fillSet(10);
  const std::string archive = rebuild();
  // Four images of height 1, with widths 2, 9, 3 and 5, add 19 words, which is 38 bytes.
  ASSERT_EQ(archive.size(), 1204u + 2 * (9 + 2 + 3 + 5));
  // "0002.tGa" is number 2; "Intrface-0003 copy.tga" comes after "Intrface-0000.tga" and takes 0.
  EXPECT_EQ(archive.substr(0, 4), le32(4));
  // Slots follow number order. Number 0 has width 2, number 2 width 9 and number 5 width 3. Number
  // 12 has width 5, taken from Picture-0012.TGA, the later file of that number. The fifth slot is
  // empty.
  EXPECT_EQ(archive.substr(404, 20), le32(2) + le32(9) + le32(3) + le32(5) + le32(0));
  EXPECT_EQ(rec.text(intrface::kStatusText), "4 entries processed.");
}

TEST_F(IntrfaceTga, PixelsStartBehindTheIdFieldAndColourMap) {
  const Picture p = patterned(2, 2, 3);
  std::string words;
  for (uint16_t w : p.pixels) words += le16(intrface::toInterfaceWord(w));
  // The reader must skip a 5-byte id field, or a 256-entry colour map. That map takes 256 × 3 =
  // 768 bytes at 24 bits and 256 × 2 = 512 bytes at 15 bits. A depth of 15 is accepted like 16.
  const TgaHead heads[] = {{.id = "12345"},
                           {.colourMapType = 1, .colourMapLength = 256, .colourMapEntrySize = 24},
                           {.colourMapType = 1, .colourMapLength = 256, .colourMapEntrySize = 15},
                           {.depth = 15}};
  for (const TgaHead& h : heads) {
    putInSet("Intrface-0000.tga", tgaBytes(p, h));
    // The same note names are rewritten each round, so the folder stays at 19 items.
    fillSet(18);
    EXPECT_EQ(rebuild().substr(1204), words);
  }
}

TEST_F(IntrfaceTga, FolderIsRefusedBeforeAnythingIsWritten) {
  writeFile(dir.file("new"), "keep me");
  // 18 items; an AppleDouble sidecar is no item.
  for (int i = 0; i < 18; ++i) putInSet(intrface::tgaName(i), tgaBytes(patterned(1, 1)));
  putInSet("._Intrface-0000.tga", "sidecar");
  // A refused folder leaves the existing output file untouched.
  EXPECT_EQ(rebuild(), "keep me");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"folder must contain 19 *.TGA files, but found: 18. Stopped."});
  EXPECT_EQ(dialogs.requests.size(), 1u);
  while (dialogs.pendingAnswers()) dialogs.openFile({});  // the save answer the refusal left

  // With one more item of any kind it passes; an image of another type or depth stops the run.
  putInSet("readme", "");
  const std::pair<TgaHead, std::string> refused[] = {
      {{.depth = 24}, "24-bit Uncompressed, True-color Image"},
      {{.type = 10}, "16-bit RLE-compressed, True-color Image"},
  };
  for (const auto& [head, words] : refused) {
    putInSet("Intrface-0003.tga", tgaBytes(patterned(1, 1), head));
    // Intrface-0009.tga is also at an unaccepted depth, but the message names only
    // Intrface-0003.tga.
    putInSet("Intrface-0009.tga", tgaBytes(patterned(1, 1), {.depth = 8}));
    dialogs.messages.clear();
    dialogs.requests.clear();
    EXPECT_EQ(rebuild(), "keep me");
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"one or more images are not in 16-bit encoded: file "
                                                         "Intrface-0003.tga is a " + words + ". Operation stopped."});
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the new file is named
    while (dialogs.pendingAnswers()) dialogs.openFile({});
  }
  EXPECT_TRUE(rec.statusTexts.empty());

  dialogs.messages.clear();
  // Only a file path is queued where the input folder is asked for. The run stops with a prompt to
  // choose a folder.
  dialogs.answer(dir.file("new"));
  RebuildIntrfaceCC2(rec);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Please select a directory/folder for input"});
}

TEST_F(IntrfaceTga, FolderWithoutInterfaceImagesGivesAnEmptyArchiveAndSaysSo) {
  fillSet(19);
  // With no images the archive is just a zero count and 1200 zero table bytes, with no pixel words
  // after them.
  EXPECT_EQ(rebuild(), le32(0) + std::string(1200, '\0'));
  EXPECT_EQ(rec.text(intrface::kStatusText), "0 entries processed.");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"no interface image (a TGA file named like Intrface-0012.tga) "
                                                       "was found in the folder \"" + dir.file("set") +
                                                       "\": the archive holds no image."});
  // With no image the highest number is -1; the pixel pass's bar must not get that as its maximum.
  EXPECT_EQ(rec.progress[intrface::kRunBar].maximum, 0);
}

// ---- Both ways ----------------------------------------------------------------------------------

TEST_F(IntrfaceTga, ExtractedSetRebuildsTheSameArchiveAndReadsBackInPillow) {
  std::vector<ArchiveImage> images;
  for (int i = 0; i < 19; ++i) {
    Picture p = patterned(i % 4 + 1, i % 3 + 1, uint32_t(i));
    for (uint16_t& w : p.pixels) w &= 0xFFDF;  // the bit the TGA side has no room for
    images.push_back({"", p});
  }
  const std::string archive = fxArchiveBytes(images);
  extract(archive);
  // With bit 0x0020 already clear, the extracted folder rebuilds the original archive byte for
  // byte.
  EXPECT_EQ(rebuild(), archive);

  expectIndependentReaders();
  std::string files;
  std::vector<uint16_t> expected;
  for (int i = 0; i < 19; ++i) {
    files += " " + dir.file("set/" + intrface::tgaName(i));
    const auto channels = channelsOf(asPixelWords(images[size_t(i)].picture));
    expected.insert(expected.end(), channels.begin(), channels.end());
  }
  // The channels read from all 19 files, in order, must match the pixel words the extraction was
  // meant to write.
  EXPECT_EQ(pillowChannels(files), expected);
}

}  // namespace
}  // namespace wendrake
