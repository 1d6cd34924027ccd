#include "latergraphics/archivetga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/io/macinfo.h"
#include "support/archivefiles.h"
#include "support/tgafiles.h"

namespace wendrake {
namespace {

using namespace test;

const std::string kBar = "ProgressBar1";

class ArchiveTga : public EngineTest {
 protected:
  // Empties the folder "set" (made when missing).
  void emptySet() {
    std::filesystem::remove_all(dir.file("set"));
    std::filesystem::create_directory(dir.file("set"));
  }
  std::vector<std::string> setNames() {
    std::vector<std::string> names;
    for (const FileItem& f : FileItem(dir.file("set")).children()) names.push_back(f.name());
    return names;
  }
  std::string set(const std::string& name) { return readFile(dir.file("set/" + name)); }

  // Unpacks `archive` (written as "archive") into the emptied folder "set"; returns the names there.
  std::vector<std::string> unpack(const std::string& archive, bool pix, bool bottomToTop = false) {
    emptySet();
    dialogs.answer(put("archive", archive));
    dialogs.answer(dir.file("set"));
    if (pix) {
      CC4ImagesToTGA(ctx, bottomToTop, "pix");
    } else {
      CC3fxImagesToTGA(ctx, bottomToTop, "fx");
    }
    return setNames();
  }
  // Puts each image of `images` into the emptied folder "set" as the TGA `names[i]`.
  void makeSet(const std::vector<ArchiveImage>& images, const std::vector<std::string>& names) {
    emptySet();
    for (size_t i = 0; i < images.size(); ++i) writeFile(dir.file("set/" + names[i]), tgaBytes(images[i].picture));
  }
  // Rebuilds an archive of `kind` from the folder "set" into "new"; returns its bytes.
  std::string rebuild(int32_t kind) {
    dialogs.answer(dir.file("set"));
    dialogs.answer(dir.file("new"));
    TGAtoCCImagesOrTEX(ctx, kind, kind == kFxArchive ? "CCImages.fx" : "CCImages.pix");
    return readFile(dir.file("new"));
  }
  // Starts a new run: answers a refusal left unused are dropped, requests and messages forgotten.
  void reset() {
    while (dialogs.pendingAnswers()) dialogs.openFile({});
    ctx = ScriptedContext();
    dialogs.messages.clear();
    dialogs.requests.clear();
    std::remove(dir.file("new").c_str());
  }
};

// Numbered names: prefix, four digits, ".tga".
std::vector<std::string> numbered(const std::string& prefix, size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    std::string digits = std::to_string(i);
    names.push_back(prefix + std::string(4 - digits.size(), '0') + digits + ".tga");
  }
  return names;
}

TEST_F(ArchiveTga, FxArchiveUnpacksIntoNumberedImages) {
  const auto images = archiveImages(3, 4, 2);
  EXPECT_EQ(unpack(fxArchiveBytes(images), false), numbered("Img", 3));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(set(numbered("Img", 3)[i]), tgaBytes(images[i].picture));
  EXPECT_TRUE(dialogs.messages.empty());
  expectDialog(0, DialogKind::OpenFile, "Select a CC3 *.fx file for Input",
               "select a CC3 CCImages.fx-file to be splitted into TARGA graphics files.");
  expectDialog(1, DialogKind::Folder, "Select Folder for new Files", "select folder to store the new files.");
  EXPECT_EQ(ctx.progress[kBar].maximum, 3);
  EXPECT_FALSE(ctx.visible(kBar));

  EXPECT_EQ(unpack(fxArchiveBytes(archiveImages(100, 1, 1)), false), numbered("Img", 100));

  // Bottom row first: descriptor 0x01 and the stored rows last first.
  const auto tall = archiveImages(1, 2, 3);
  unpack(fxArchiveBytes(tall), false, true);
  EXPECT_EQ(set("Img0000.tga"), tgaBytes(tall[0].picture, {0, 0, 0x01}));
}

TEST_F(ArchiveTga, PixArchiveUnpacksIntoItsNames) {
  auto images = archiveImages(6, 2, 1, {"Tree", "", std::string("AB\0CD", 5), "x.tga", "caf\xE9", "Img0001"});
  EXPECT_EQ(unpack(pixArchiveBytes(images), true),
            (std::vector<std::string>{"ABCD.tga", "Img0001.tga", "Tree.tga", "caf\xC3\xA9.tga", "x.tga.tga"}));
  EXPECT_EQ(set("Tree.tga"), tgaBytes(images[0].picture));
  EXPECT_EQ(set("ABCD.tga"), tgaBytes(images[2].picture));
  // Entry 1 has no name: its number would be Img0001, which entry 5 takes with its own name.
  EXPECT_EQ(set("Img0001.tga"), tgaBytes(images[5].picture));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Not every entry became a file of its own: entry 1 "
                                                       "(Img0001.tga) was replaced by entry 5 of the same name."});
  expectDialog(0, DialogKind::OpenFile, "Select a CC4/CC5 *.pix file for Input",
               "select a CCImages.pix-file to be splitted into TARGA graphics files.");

  // Names are used only as names of files inside the folder; of one name the last entry stays.
  dialogs.messages.clear();
  images = archiveImages(6, 1, 1, {"a/b", "..", "._x", "Tree", "c\\d", "Tree"});
  EXPECT_EQ(unpack(pixArchiveBytes(images), true), (std::vector<std::string>{"...tga", "Tree.tga"}));
  EXPECT_EQ(set("Tree.tga"), tgaBytes(images[5].picture));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{
                "Not every entry became a file of its own: entry 0 (a/b.tga) was skipped: its name is no file name "
                "inside the chosen folder; entry 2 (._x.tga) was skipped: its name is no file name inside the chosen "
                "folder; entry 3 (Tree.tga) was replaced by entry 5 of the same name; entry 4 (c\\d.tga) was skipped: "
                "its name is no file name inside the chosen folder."});
  EXPECT_FALSE(fileExists(dir.file("b.tga")));
}

TEST_F(ArchiveTga, AnArchiveInItsOwnFolderIsNeverWrittenOver) {
  // An archive named like one of its images, split into the folder it lies in: that image is
  // skipped, and every entry of that name with it, so no later entry takes the name either.
  // A cut archive is reported only for the cut entries whose images were written: a skipped one
  // lacks nothing the run wrote.
  struct Case {
    const char* archiveName;
    bool pix;
    std::vector<std::string> entryNames;
    std::vector<std::string> written;
    std::string skips;
    std::string bytes;   // the archive, when not three whole images named by entryNames
    std::string report;  // the report on a cut archive, after the skips; empty for none
  };
  const std::string whose = "input file \"" + dir.file("set/Img0000.tga") + "\" ends early: ";
  const Case cases[] = {
      {"Img0001.tga", false, {}, {"Img0000.tga", "Img0002.tga"},
       "entry 1 (Img0001.tga) was skipped: its name would replace the input file", "", ""},
      {"Tree.tga", true, {"Tree", "x", "Tree"}, {"x.tga"},
       "entry 0 (Tree.tga) was skipped: its name would replace the input file; entry 2 (Tree.tga) was skipped: its "
       "name would replace the input file", "", ""},
      {"Img0000.tga", false, {}, {}, "entry 0 (Img0000.tga) was skipped: its name would replace the input file",
       le32(1) + "\xB4\x04", ""},
      {"Img0000.tga", false, {}, {"Img0001.tga"},
       "entry 0 (Img0000.tga) was skipped: its name would replace the input file", le32(2),
       whose + "the table values of 1 entry. One image was written with zeros in place of what is missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archiveName) + ", " + std::to_string(c.bytes.size()) + " bytes given");
    emptySet();
    dialogs.messages.clear();
    const auto images = archiveImages(3, 2, 2, c.entryNames);
    const std::string archive = !c.bytes.empty() ? c.bytes : c.pix ? pixArchiveBytes(images) : fxArchiveBytes(images);
    const std::string path = dir.file(std::string("set/") + c.archiveName);
    writeFile(path, archive);
    dialogs.answer(path);
    dialogs.answer(dir.file("set"));
    if (c.pix) {
      CC4ImagesToTGA(ctx, false, "pix");
    } else {
      CC3fxImagesToTGA(ctx, false, "fx");
    }
    EXPECT_EQ(readFile(path), archive);
    std::vector<std::string> names = c.written;
    names.push_back(c.archiveName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(setNames(), names);
    std::vector<std::string> messages{"Not every entry became a file of its own: " + c.skips + "."};
    if (!c.report.empty()) messages.push_back(c.report);
    EXPECT_EQ(dialogs.messages, messages);
  }
}

TEST_F(ArchiveTga, DamagedArchivesAreRefusedBeforeAnythingIsWritten) {
  const std::string pix = pixArchiveBytes(archiveImages(2, 2, 2, {"a", "b"}));
  const std::string fx = fxArchiveBytes(archiveImages(2, 2, 2));
  const std::string archive = "file \"" + dir.file("archive") + "\"";
  const std::string incomplete = archive + " holds fewer pixels than its header names. Operation stopped.";
  std::string farOffset = pix;
  farOffset.replace(12 + 48 + 44, 4, le32(uint32_t(-8)));
  std::string wide = fx;
  wide.replace(404, 4, le32(70000));
  std::string tallPix = pix;
  tallPix.replace(12 + 36, 4, le32(70000));
  // One slot of 4 x 0x7FFFFFFF pixels from the end of the tables, which are all the file holds.
  std::string tall = le32(1) + le32(1204) + std::string(396, '\0') + le32(4) + std::string(396, '\0') +
                     le32(0x7FFFFFFF) + std::string(396, '\0');
  struct Case {
    const char* what;
    bool pix;
    std::string bytes;
    std::vector<std::string> messages;
  };
  const std::string fxBounds = "out of bounds: can handle only 100 entries max.";
  const std::string pixBounds = "out of bounds: can handle only 1500 entries max.";
  const Case cases[] = {
      {"empty", true, "", {"empty file: archive"}},
      {"fx count 0", false, le32(0) + fx.substr(4), {fxBounds}},
      {"fx count 101", false, le32(101) + fx.substr(4), {fxBounds}},
      {"fx count -1", false, le32(uint32_t(-1)) + fx.substr(4), {fxBounds}},
      {"pix of 4 bytes", true, "PICS", {"unexpected end of file in header."}},
      {"pix of 8 bytes", true, pix.substr(0, 8), {"unexpected end of file in header."}},
      {"pix of 3 bytes",
       true,
       "PIC",
       {"file format may be wrong, header found: PIC", "unexpected end of file in header."}},
      {"pix count 0", true, pix.substr(0, 8) + le32(0), {pixBounds}},
      {"pix count 1501", true, pix.substr(0, 8) + le32(1501), {pixBounds}},
      {"pix cut inside an image", true, pix.substr(0, pix.size() - 1), {incomplete}},
      {"fx cut inside an image", false, fx.substr(0, fx.size() - 2), {incomplete}},
      {"negative offset", true, farOffset, {incomplete}},
      {"wider than a TGA",
       false,
       wide,
       {archive + " names a picture of 70000 x 2 pixels; a TGA image holds 0 to 65535 in each direction. "
                  "Operation stopped."}},
      {"taller than a TGA",
       true,
       tallPix,
       {archive + " names a picture of 2 x 70000 pixels; a TGA image holds 0 to 65535 in each direction. "
                  "Operation stopped."}},
      {"taller than a TGA and past the end",
       false,
       tall,
       {archive + " names a picture of 4 x 2147483647 pixels; a TGA image holds 0 to 65535 in each direction. "
                  "Operation stopped."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    EXPECT_TRUE(unpack(c.bytes, c.pix).empty());
    EXPECT_EQ(dialogs.messages, c.messages);
    // Every refusal needs the archive alone, so it comes before the folder is asked for.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
    EXPECT_FALSE(ctx.visibility.count(kBar));
  }

  // Another tag only warns.
  reset();
  EXPECT_EQ(unpack("PIXS" + pix.substr(4), true), (std::vector<std::string>{"a.tga", "b.tga"}));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"file format may be wrong, header found: PIXS"});
}

// A directory the end cuts gives what it holds, the missing values as 0, under numbered names, but
// never in place of an existing file; the report names the archive and what it lacks.
TEST_F(ArchiveTga, DirectoryCutByTheEndIsReportedAndReplacesNoFile) {
  struct Case {
    const char* what;
    bool pix;
    std::string bytes;
    std::vector<std::string> names;
    std::string older;   // the name of an existing file, which a short entry keeps
    int img1Height;      // of the image Img0001.tga, which has no width
    std::string report;  // behind "input file "archive" ends early: "
  };
  const Case cases[] = {
      {"fx count alone", false, le32(3), numbered("Img", 3), "Img0000.tga", 0,
       "the table values of 3 entries. Two images were written with zeros in place of what is missing."},
      {"pix head alone", true, "PICS" + le32(1) + le32(2), numbered("Img", 2), "Img0000.tga", 0,
       "the directory records of 2 entries. One image was written with zeros in place of what is missing."},
      // Images of no pixels, the last height slot cut in half: that entry alone is short.
      {"fx cut in its heights", false, fxArchiveBytes(archiveImages(3, 0, 2)).substr(0, 804 + 10), numbered("Img", 3),
       "Img0002.tga", 2, "the table values of 1 entry."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    emptySet();
    writeFile(dir.file("set/" + c.older), "older");
    dialogs.answer(put("archive", c.bytes));
    dialogs.answer(dir.file("set"));
    if (c.pix) {
      CC4ImagesToTGA(ctx, false, "pix");
    } else {
      CC3fxImagesToTGA(ctx, false, "fx");
    }
    EXPECT_EQ(setNames(), c.names);
    EXPECT_EQ(set(c.older), "older");
    EXPECT_EQ(set("Img0001.tga"), tgaHeader({.width = 0, .height = c.img1Height}));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("archive") +
                                                         "\" ends early: " + c.report + " The existing file \"" +
                                                         dir.file("set/" + c.older) + "\" was kept unchanged."});
  }
}

// The count comes first, then each image's kind: a folder of too few images is told so, whatever
// its images are.
TEST_F(ArchiveTga, RebuildCountsTheSetsTgaFilesFirst) {
  struct Case {
    int32_t kind;
    size_t tgas;
    std::string message;  // empty: accepted
    bool firstIs24Bit = false;
  };
  const std::string notSixteenBit =
      "one or more images are not in 16-bit encoded: file a0000.tga is a 24-bit Uncompressed, True-color Image. "
      "Operation stopped.";
  const Case cases[] = {
      {kFxArchive, 24, "folder must contain 25 or more *.TGA files, but found: 24. Stopped."},
      {kFxArchive, 25, ""},
      {kFxArchive, 101, "folder must contain 100 or fewer *.TGA files, but found: 101. Stopped."},
      {kPixArchive, 15, "folder must contain 16 or more *.TGA files, but found: 15. Stopped."},
      {kPixArchive, 16, ""},
      {kPixArchive, 251, "folder must contain 250 or fewer *.TGA files, but found: 251. Stopped."},
      {kPixArchive, 1, "folder must contain 16 or more *.TGA files, but found: 1. Stopped.", true},
      {kFxArchive, 101, "folder must contain 100 or fewer *.TGA files, but found: 101. Stopped.", true},
      {kPixArchive, 17, notSixteenBit, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.tgas << (c.firstIs24Bit ? " 24-bit" : ""));
    reset();
    makeSet(archiveImages(c.tgas, 1, 1), numbered(c.tgas % 2 ? "a" : "A", c.tgas));
    if (c.firstIs24Bit) writeFile(dir.file("set/a0000.tga"), tgaHeader({.width = 1, .height = 1, .depth = 24}) + "abc");
    // Neither other files, nor the images of a sub-folder, nor a name of four characters count.
    writeFile(dir.file("set/notes.txt"), "x");
    writeFile(dir.file("set/.tga"), "x");
    std::filesystem::create_directory(dir.file("set/sub"));
    writeFile(dir.file("set/sub/Img9999.tga"), tgaBytes(patterned(1, 1)));
    rebuild(c.kind);
    if (c.message.empty()) {
      EXPECT_TRUE(dialogs.messages.empty());
      EXPECT_TRUE(fileExists(dir.file("new")));
      ASSERT_EQ(dialogs.requests.size(), 2u);
      EXPECT_EQ(request(1).prompt, "enter name for the new file to re-build with " + std::to_string(c.tgas) + " entries.");
    } else {
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
      EXPECT_EQ(dialogs.requests.size(), 1u);  // before the save dialog
      EXPECT_FALSE(fileExists(dir.file("new")));
    }
  }
}

// An item named like an image that is no readable file is named with its reason before the images
// are counted: counted among them, a folder would turn a full set into one image too many.
TEST_F(ArchiveTga, AnItemThatIsNoImageFileIsNamedBeforeTheCount) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "it is a folder, not a file"},
      {"a link to nothing", [](const std::string& path) { std::filesystem::create_symlink("gone.tga", path); },
       "it is a link to a file that does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    makeSet(archiveImages(100, 1, 1), numbered("Img", 100));
    const std::string stranger = dir.file("set/Img0100.tga");
    c.make(stranger);
    rebuild(kFxArchive);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"cannot read \"" + stranger + "\": " + c.reason + "."});
    EXPECT_EQ(dialogs.requests.size(), 1u);  // before the save dialog
    EXPECT_FALSE(fileExists(dir.file("new")));
  }
}

TEST_F(ArchiveTga, RebuildWritesTheContainersInNameOrder) {
  // The fx archive: 25 images, the dialogs of kind 3, the images sorted by name.
  const auto images = archiveImages(25, 2, 2);
  std::vector<std::string> names = numbered("Img", 25);
  std::swap(names[0], names[2]);  // Img0002.tga holds image 0 ...
  makeSet(images, names);
  std::vector<ArchiveImage> sorted = images;
  std::swap(sorted[0], sorted[2]);
  const std::string fx = rebuild(kFxArchive);
  EXPECT_EQ(fx, fxArchiveBytes(sorted));
  EXPECT_EQ(fx.size(), 1404u);
  EXPECT_TRUE(dialogs.messages.empty());
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Folder);
  EXPECT_EQ(request(0).title, "Select CC3-CCImages.fx-Folder for Input");
  EXPECT_EQ(request(0).prompt, "select a folder with the graphical content for re-building new 'CCImages.fx' file.");
  EXPECT_EQ(request(0).actionCaption, "Select");
  EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
  EXPECT_EQ(request(1).title, "Create new File for Output");
  EXPECT_EQ(request(1).actionCaption, "Create");
  EXPECT_EQ(request(1).suggestedName, "new CCImages.fx");
  EXPECT_EQ(request(1).filter, "special/FX;special/any");
  EXPECT_EQ(request(1).folder, dir.path());
  if (const MacInfo info = readMacInfo(dir.file("new")); !info.type.empty()) {
    EXPECT_EQ(info.type, "CC3F");
  }

  // The pix archive: names stored from the file names, cut to 32 bytes; every TGA layout alike.
  reset();
  const std::string long40(40, 'L');
  auto pixImages = archiveImages(16, 2, 2, {"Img0001", long40, "b", "wall"});
  for (size_t i = 4; i < 16; ++i) pixImages[i].name = "z" + std::to_string(i + 10);
  std::vector<std::string> files;
  for (const auto& image : pixImages) files.push_back(image.name + ".tga");
  makeSet(pixImages, files);
  writeFile(dir.file("set/b.tga"), tgaBytes(pixImages[2].picture, {0, 0, 0x01, 2, 15, "id"}));
  writeFile(dir.file("set/wall.tga"), tgaBytes(pixImages[3].picture, {0, 0, 0x21, 2, 16, "", 1, 4, 24}));
  std::vector<ArchiveImage> byName = {pixImages[0], pixImages[1], pixImages[2], pixImages[3]};
  byName.insert(byName.end(), pixImages.begin() + 4, pixImages.end());
  for (auto& image : byName) image.name = image.name.substr(0, 32);
  const std::string pix = rebuild(kPixArchive);
  EXPECT_EQ(pix, pixArchiveBytes(byName));
  EXPECT_EQ(pix.size(), 908u);
  EXPECT_EQ(request(0).title, "Select CC4/CC5/RtB-CCImages.pix-Folder for Input");
  EXPECT_EQ(request(1).suggestedName, "new CCImages.pix");
  EXPECT_EQ(request(1).filter, "special/PIX;special/any");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ArchiveTga, RebuildRefusalsLeaveTheOldFile) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    size_t dialogs;
    std::string message;
  };
  const Case cases[] = {
      {"24-bit images",
       [&] {
         writeFile(dir.file("set/z0003.tga"), tgaHeader({1, 1, 0x21, 2, 24}) + "rgb");
         writeFile(dir.file("set/z0010.tga"), tgaHeader({1, 1, 0x21, 2, 24}) + "rgb");
       },
       1,
       "one or more images are not in 16-bit encoded: file z0003.tga is a 24-bit Uncompressed, True-color Image. "
       "Operation stopped."},
      {"an image cut short",
       [&] {
         writeFile(dir.file("set/z0005.tga"), tgaHeader({2, 2}) + "pix");
       },
       1, "file \"" + dir.file("set/z0005.tga") + "\" holds fewer pixels than its header names. Operation stopped."},
      {"a name the archive cannot store",
       [&] { writeFile(dir.file("set/\xE6\x97\xA5.tga"), tgaBytes(patterned(1, 1))); }, 1,
       "the name of \"" + dir.file("set/\xE6\x97\xA5.tga") +
           "\" holds characters that a CCImages.pix entry cannot store. Stopped."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    makeSet(archiveImages(16, 1, 1), numbered("z", 16));
    c.spoil();
    writeFile(dir.file("new"), "old");
    dialogs.answer(dir.file("set"));
    dialogs.answer(dir.file("new"));
    TGAtoCCImagesOrTEX(ctx, kPixArchive, "CCImages.pix");
    EXPECT_EQ(dialogs.requests.size(), c.dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(readFile(dir.file("new")), "old");
  }
}

TEST_F(ArchiveTga, UnpackThenRebuildGivesTheSameArchive) {
  const std::string fx = fxArchiveBytes(archiveImages(30, 3, 2));
  unpack(fx, false, true);
  EXPECT_EQ(rebuild(kFxArchive), fx);

  reset();
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back(i % 5 ? "gun" + std::to_string(10 + i) : "");
  names[1] = "caf\xE9";
  auto images = archiveImages(20, 2, 3, names);
  // In the order of the names the rebuild sorts by: numbered images first, then the others.
  std::stable_sort(images.begin(), images.end(), [](const ArchiveImage& a, const ArchiveImage& b) {
    return (a.name.empty() ? "" : a.name) < (b.name.empty() ? "" : b.name);
  });
  const std::string pix = pixArchiveBytes(images);
  unpack(pix, true);
  const std::string back = rebuild(kPixArchive);
  // Entries without a name come back with the name of their TGA.
  std::string expected = pix;
  for (size_t e = 0; e < 4; ++e) expected.replace(12 + 48 * e, 7, "Img000" + std::to_string(e));
  EXPECT_EQ(back, expected);
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace wendrake
