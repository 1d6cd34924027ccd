#include "cc2graphics/rooftga.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include <linux/fs.h>
#include <sys/stat.h>

#include "cc2graphics/roofset.h"
#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "support/rooffiles.h"
#include "support/tgafiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using namespace test;
namespace fs = std::filesystem;

const std::string kBar = "ProgressBar1";

// The files of a folder, by name.
std::map<std::string, std::string> filesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename()] = readFile(entry.path());
  return files;
}

// A roof image as the TGA the export writes: rows top first (0x21) or bottom first (0x01).
std::string imageTga(const TestRoof& r, const std::vector<uint16_t>& words, bool bottomToTop) {
  return tgaBytes(Picture{r.width(), r.height(), words}, {0, 0, uint8_t(bottomToTop ? 0x01 : 0x21)});
}

class RoofTga : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs::create_directory(set());
  }
  std::string set() const { return dir.file("set"); }
  // Starts a new run: answers a refusal left unused are dropped, requests and messages forgotten.
  void reset() {
    while (dialogs.pendingAnswers()) dialogs.openFile({});
    ctx = ScriptedContext();
    dialogs.messages.clear();
    dialogs.requests.clear();
    fs::remove_all(set());
    fs::create_directory(set());
  }
  // Splits `input` (written as "in") into the folder "set"; returns the files it holds afterwards.
  std::map<std::string, std::string> split(const std::string& input, const std::string& tag = "ROOF",
                                           bool bottomToTop = false, bool embed = true, int offsetRow = 0) {
    answer(put("in", input), set());
    ctx.selections[kRoofNumberingList] = offsetRow;
    RoofToTGA(ctx, tag, bottomToTop, tag == "BRDG" ? "Bridg" : "Roof", embed);
    return filesIn(set());
  }
  // Rebuilds a roof file "out" from the folder "set"; returns its bytes ("" when none was written).
  std::string rebuild() {
    answer(set(), dir.file("out"));
    TGAToRoof(ctx);
    return fileExists(dir.file("out")) ? readFile(dir.file("out")) : "";
  }
  void putImage(const std::string& name, const std::string& bytes) { writeFile(set() + "/" + name, bytes); }
};

TEST_F(RoofTga, NamesCarryOffsetNumberAndCorner) {
  struct Case {
    const char* prefix;
    int64_t entry;
    int offsetDigit;
    std::optional<roofset::Corner> corner;
    const char* name;
  };
  const Case cases[] = {
      {"Ext", 7, 0, roofset::Corner{120, 48}, "Ext0007.120.48.tga"},
      {"Int", 7, 2, std::nullopt, "Int2007.tga"},
      {"Brdg", 42, 0, roofset::Corner{1500, 612}, "Brdg0042.1500.612.tga"},
      {"Ext", 1234, 0, roofset::Corner{64, 0}, "Ext1234.64.0.tga"},
      {"Ext", 999, 3, std::nullopt, "Ext3999.tga"},
      {"Ext", 1000, 1, std::nullopt, "Ext2000.tga"},
      {"Int", 3, 0, roofset::Corner{-5, -1}, "Int0003.-5.-1.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(roofset::imageName(c.prefix, roofset::entryNumber(c.entry, c.offsetDigit), c.corner), c.name);
    // Read back: the rebuild finds the number and the corner again.
    const roofset::ReadName read = roofset::readName(c.name);
    if (std::string(c.prefix).size() == 3) {
      EXPECT_EQ(read.number, roofset::entryNumber(c.entry, c.offsetDigit));
    }
    EXPECT_EQ(read.corner.has_value(), c.corner.has_value());
    if (c.corner && read.corner) {
      EXPECT_EQ(read.corner->x, c.corner->x);
      EXPECT_EQ(read.corner->y, c.corner->y);
    }
  }
  EXPECT_EQ(roofset::readName("eXt0012.3.4.TGA").prefix, "EXT");
  EXPECT_EQ(roofset::readName("Ext-001.0.0.tga").number, -1);
  EXPECT_FALSE(roofset::readName("Ext0001.5.tga").corner);
}

TEST_F(RoofTga, RoofFileSplitsIntoExteriorAndInteriorImages) {
  const std::vector<TestRoof> roofs = {roofAt(0, 3, 0, 2, 1), roofAt(40, 42, 0, 3, 2), roofAt(80, 81, 40, 41, 3)};
  const auto files = split(cc2RoofFile("ROOF", roofs));
  const std::map<std::string, std::string> expected = {
      {"Ext0000.0.0.tga", imageTga(roofs[0], roofs[0].exterior, false)},
      {"Int0000.0.0.tga", imageTga(roofs[0], roofs[0].interior, false)},
      {"Ext0001.40.0.tga", imageTga(roofs[1], roofs[1].exterior, false)},
      {"Int0001.40.0.tga", imageTga(roofs[1], roofs[1].interior, false)},
      {"Ext0002.80.40.tga", imageTga(roofs[2], roofs[2].exterior, false)},
      {"Int0002.80.40.tga", imageTga(roofs[2], roofs[2].interior, false)},
  };
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(dialogs.messages.empty());
  ASSERT_EQ(dialogs.requests.size(), 2u);
  expectDialog(0, DialogKind::OpenFile, "Select a CC2-Roof### file for Input",
               "select a roof-file to be splitted into TARGA graphics files.");
  expectDialog(1, DialogKind::Folder, "Select Folder for new Files", "select folder to store the new files.");
  EXPECT_EQ(request(1).folder, dir.path());
  EXPECT_EQ(ctx.progress[kBar].maximum, 3);
  EXPECT_EQ(ctx.progress[kBar].value, 2);
  EXPECT_FALSE(ctx.visible(kBar));
  const MacInfo info = readMacInfo(set() + "/Ext0000.0.0.tga");
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "TPIC");
  }
}

TEST_F(RoofTga, BottomToTopReversesTheRowsAndOptionsChangeTheNames) {
  // The box (10, 30, 20, 25) as x1, x2, y1, y2: 20 pixels wide, 5 rows high.
  const std::vector<TestRoof> roofs = {roofAt(10, 30, 20, 25, 4)};
  auto files = split(cc2RoofFile("ROOF", roofs), "ROOF", true);
  ASSERT_EQ(files.size(), 2u);
  const std::string tga = files["Ext0000.10.20.tga"];
  EXPECT_EQ(tga, imageTga(roofs[0], roofs[0].exterior, true));
  EXPECT_EQ(tga[17], '\x01');
  EXPECT_EQ(tga.substr(18, 40), pixelBytes({roofs[0].exterior.end() - 20, roofs[0].exterior.end()}, false));

  // No coordinates, numbering from 3000.
  reset();
  files = split(cc2RoofFile("ROOF", roofs), "ROOF", false, false, 3);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(files.count("Ext3000.tga") && files.count("Int3000.tga"));

  // A bridge file: one image per entry, named "Brdg".
  reset();
  std::vector<TestRoof> bridges = {roofAt(300, 302, 200, 203, 5, false), roofAt(300, 304, 260, 261, 6, false)};
  bridges[0].bridgeNumber = 1;
  bridges[1].bridgeNumber = 2;
  files = split(cc2RoofFile("BRDG", bridges), "BRDG");
  const std::map<std::string, std::string> expected = {
      {"Brdg0000.300.200.tga", imageTga(bridges[0], bridges[0].exterior, false)},
      {"Brdg0001.300.260.tga", imageTga(bridges[1], bridges[1].exterior, false)},
  };
  EXPECT_EQ(files, expected);
  EXPECT_EQ(request(0).title, "Select a CC2-Bridg### file for Input");
  EXPECT_EQ(request(0).prompt, "select a bridge-file to be splitted into TARGA graphics files.");
}

TEST_F(RoofTga, NumberingPastTheLastName) {
  // From 9000, 1000 entries have names: a file of 1001 is refused before anything is written.
  std::vector<TestRoof> bridges(1001);
  auto files = split(cc2RoofFile("BRDG", bridges), "BRDG", false, false, 9);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"out of bounds: numbering from 9000 leaves names for 1000 "
                                                       "entries only, the file holds 1001. Operation stopped."});
  EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the folder is asked for
  // A file of 1000 passes the numbering (and meets the next check: its last box lies past the end).
  reset();
  bridges.resize(1000);
  bridges.back() = roofAt(0, 1, 0, 1, 1, false);
  std::string cut = cc2RoofFile("BRDG", bridges);
  cut.pop_back();
  files = split(cut, "BRDG", false, false, 9);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"file \"" + dir.file("in") +
                                     "\" holds fewer pixels than its header names. Operation stopped."});
}

TEST_F(RoofTga, HeadersAndBoxesThatCannotBeSplit) {
  const std::vector<TestRoof> roofs = {roofAt(0, 4, 0, 4, 7), roofAt(8, 10, 0, 2, 8)};
  const std::string good = cc2RoofFile("ROOF", roofs);
  const std::string in = "file \"" + dir.file("in") + "\"";
  const std::string notAll = in + " holds fewer pixels than its header names. Operation stopped.";
  std::string backwards = good;
  backwards.replace(16, 4, be16(4) + be16(0));  // x1 4, x2 0
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> messages;
    size_t files;
  };
  const Case cases[] = {
      {"empty", "", {"empty file: in"}, 0},
      {"tag only", "ROOF", {"no roof entries found."}, 0},
      {"count 0", "ROOF" + be32(0) + be32(0) + be32(0), {"no roof entries found."}, 0},
      {"count 1501", "ROOF" + be32(1501) + be32(0) + be32(0), {"out of bounds: can handle only 1500 entries max."}, 0},
      {"lower-case tag", "roof" + good.substr(4), {}, 4},
      {"other tag", "BRDG" + good.substr(4), {"file format may be wrong, header found: BRDG"}, 4},
      // Every box is checked before a TGA is written.
      {"last pixel missing", good.substr(0, good.size() - 1), {notAll}, 0},
      {"offset past the end", good.substr(0, 16 + 24) + be32(1 << 30) + good.substr(16 + 28), {notAll}, 0},
      {"box ends before it starts",
       backwards,
       {in + " names a picture of -4 x 4 pixels; a TGA image holds 0 to 65535 in each direction. Operation "
             "stopped."},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    const auto files = split(c.bytes);
    EXPECT_EQ(dialogs.messages, c.messages);
    EXPECT_EQ(files.size(), c.files);
    // A file refused for what it holds is refused before the folder is asked for.
    EXPECT_EQ(dialogs.requests.size(), c.files ? 2u : 1u);
    EXPECT_FALSE(ctx.visible(kBar));
  }

  // A cancelled dialog writes nothing and says nothing.
  for (int cancelAt : {0, 1}) {
    reset();
    put("in", good);
    if (cancelAt == 1) dialogs.answer(dir.file("in"));
    dialogs.cancel();
    RoofToTGA(ctx, "ROOF", false, "Roof", true);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(filesIn(set()).empty());
  }
}

// A directory that ends inside an entry leaves that entry's values past the end 0: its images are
// degraded, so each is written only where no file of its name stood, and the run says so. Entries
// the file holds whole are written as usual.
TEST_F(RoofTga, ACutDirectoryNeverReplacesATga) {
  const std::string cut = "ROOF" + be32(3) + be32(0) + be32(0) + be16(5) + be16(5) + be16(1) + be16(1) + be32(0) +
                          be32(0) + be16(3) + be16(3);
  putImage("Ext0000.5.1.tga", "old");
  putImage("Ext0001.3.0.tga", "old");
  const auto files = split(cut);
  const std::map<std::string, std::string> expected = {
      {"Ext0000.5.1.tga", tgaHeader({0, 0})}, {"Int0000.5.1.tga", tgaHeader({0, 0})},
      {"Ext0001.3.0.tga", "old"},            {"Int0001.3.0.tga", tgaHeader({0, 0})},
      {"Ext0002.0.0.tga", tgaHeader({0, 0})}, {"Int0002.0.0.tga", tgaHeader({0, 0})},
  };
  EXPECT_EQ(files, expected);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("in") +
                                                       "\" ends early: directory entries 1 to 2. Three images were "
                                                       "written with zeros in place of what is missing. The existing "
                                                       "file \"" +
                                                       set() + "/Ext0001.3.0.tga\" was kept unchanged."});
  EXPECT_FALSE(ctx.visible(kBar));

  // A bridge entry needs no image number: cut there, it is whole.
  reset();
  std::vector<TestRoof> bridges = {roofAt(0, 0, 0, 0, 1, false)};
  putImage("Brdg0000.0.0.tga", "old");
  EXPECT_EQ(split(cc2RoofFile("BRDG", bridges).substr(0, 16 + 12), "BRDG"),
            (std::map<std::string, std::string>{{"Brdg0000.0.0.tga", tgaHeader({0, 0})}}));
  EXPECT_TRUE(dialogs.messages.empty());
}

// Only what an image needs makes it degraded: an image of no pixels needs its box, not the offset
// of pixels it does not have. Cut after its box, such an entry gives whole TGAs, new or replacing
// the files of their names, and nothing is said of a cut.
TEST_F(RoofTga, ACutThatNoImageNeededIsNoCut) {
  const std::string boxOnly = "ROOF" + be32(1) + be32(0) + be32(0) + be16(5) + be16(5) + be16(1) + be16(4) +
                              std::string(2, '\0');
  ASSERT_EQ(boxOnly.size(), 26u);
  const std::map<std::string, std::string> whole = {{"Ext0000.5.1.tga", tgaHeader({0, 3})},
                                                    {"Int0000.5.1.tga", tgaHeader({0, 3})}};
  for (bool standing : {false, true}) {
    SCOPED_TRACE(standing ? "over existing files" : "new files");
    reset();
    if (standing) {
      putImage("Ext0000.5.1.tga", "old");
      putImage("Int0000.5.1.tga", "old");
    }
    EXPECT_EQ(split(boxOnly), whole);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
  }
}

// The folder for the set must be one that can be written into; each refusal names it.
TEST_F(RoofTga, AnUnusableSetFolderIsNamed) {
  const std::string input = put("in", cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)}));
  writeFile(dir.file("file"), "x");
  fs::create_directory(dir.file("locked"));
  ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(input.c_str(), 0666), 0);
  struct Case {
    const char* folder;
    FileProblem problem;
  };
  std::vector<Case> cases = {
      {"missing", FileProblem::Missing}, {"file", FileProblem::NotAFolder}, {"locked", FileProblem::NoPermission}};
  // A folder marked immutable (which refuses root too) or append-only (which takes new files but lets
  // none be renamed or removed) is said as marked, before the set writes anything; where the file system
  // or the rights refuse the marks, those cases cannot be shown.
  fs::create_directory(dir.file("immutable"));
  fs::create_directory(dir.file("appendonly"));
  struct Unmark {
    const TempDir& dir;
    ~Unmark() {
      setFileFlags(dir.file("immutable"), 0);
      setFileFlags(dir.file("appendonly"), 0);
    }
  } unmark{dir};
  const bool marked =
      setFileFlags(dir.file("immutable"), FS_IMMUTABLE_FL) && setFileFlags(dir.file("appendonly"), FS_APPEND_FL);
  if (marked) {
    cases.push_back({"immutable", FileProblem::FolderImmutable});
    cases.push_back({"appendonly", FileProblem::FolderAppendOnly});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    reset();
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    answer(input, dir.file(c.folder));
    RoofToTGA(ctx, "ROOF", false, "Roof", true);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{cannotWriteIntoMessage(FileItem(dir.file(c.folder)), c.problem)});
    EXPECT_EQ(FileItem(dir.file("locked")).count(), 0);
    if (std::string(c.folder) == "immutable") {
      EXPECT_EQ(dialogs.messages.front(), "cannot write into the folder \"" + dir.file("immutable") +
                                              "\": it is marked immutable (chattr +i), so nobody may add, remove or "
                                              "rename a file in it.");
    }
  }
  EXPECT_EQ(FileItem(dir.file("appendonly")).count(), 0);
}

TEST_F(RoofTga, AFileInItsOwnFolderUnderAnImagesNameIsRefused) {
  // The input lies in the chosen folder under the name of one of its images; the names are all
  // known before the first TGA is written, so nothing is written at all.
  std::vector<TestRoof> bridges = {roofAt(300, 302, 200, 203, 5, false)};
  bridges[0].bridgeNumber = 1;
  struct Case {
    const char* inputName;
    std::string bytes;
    const char* tag;
  };
  const Case cases[] = {
      {"Int0001.40.0.tga", cc2RoofFile("ROOF", {roofAt(0, 3, 0, 2, 1), roofAt(40, 42, 0, 3, 2)}), "ROOF"},
      {"Brdg0000.300.200.tga", cc2RoofFile("BRDG", bridges), "BRDG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputName);
    reset();
    const std::string path = set() + "/" + c.inputName;
    writeFile(path, c.bytes);
    answer(path, set());
    RoofToTGA(ctx, c.tag, false, "Roof", true);
    EXPECT_EQ(filesIn(set()), (std::map<std::string, std::string>{{c.inputName, c.bytes}}));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"the new file \"" + path +
                                                         "\" would replace the input file; choose another folder. "
                                                         "Operation stopped."});
    EXPECT_FALSE(ctx.visible(kBar));
  }
}

// The set's folder removed during the run: the images that wait for their names cannot take them,
// and the run stops at the first, naming its folder and saying how far the set came.
TEST_F(RoofTga, ASetFolderRemovedDuringTheRunStopsIt) {
  const std::string input = cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1), roofAt(2, 4, 0, 2, 2)});
  ctx.onRefresh = [&](int n) {
    if (n == 2) fs::remove_all(set());
  };
  answer(put("in", input), set());
  RoofToTGA(ctx, "ROOF", false, "Roof", true);
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"could not write the output file \"" + set() +
                                     "/Ext0000.0.0.tga\": its folder \"" + set() +
                                     "\" was moved or removed while the run wrote it. No file was written under its "
                                     "name. None of the set's 4 files was written before the run stopped."});
  EXPECT_FALSE(ctx.visible(kBar));
}

// A set stops at the first image it cannot write: a folder standing at its name, or an image of an
// earlier run made read-only after the check before the run, before its turn or while its new image
// waits for its name. The images before it are written, the others stay as they were, and the message
// says how many were written, at the first image, a middle one and the last alike.
TEST_F(RoofTga, EveryStopOfTheSetSaysHowFarItCame) {
  const std::vector<TestRoof> roofs = {roofAt(0, 2, 0, 2, 1), roofAt(2, 4, 0, 2, 2), roofAt(4, 6, 0, 2, 3)};
  const std::vector<std::string> names = {"Ext0000.0.0.tga", "Int0000.0.0.tga", "Ext0001.2.0.tga",
                                          "Int0001.2.0.tga", "Ext0002.4.0.tga", "Int0002.4.0.tga"};
  std::vector<std::string> images;
  for (const TestRoof& r : roofs)
    for (const auto* words : {&r.exterior, &r.interior}) images.push_back(imageTga(r, *words, false));
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string input = put("in", cc2RoofFile("ROOF", roofs));
  ASSERT_EQ(chmod(input.c_str(), 0666), 0);
  enum class Stop { Folder, ReadOnly, ReadOnlyWhileItWaits };
  struct Case {
    Stop stop;
    size_t at;
    std::string howFar;
  };
  const std::string partlyOld = " (where an earlier run left files of those names, the set there is now partly old).";
  const std::string none = "None of the set's 6 files was written before the run stopped.";
  const std::string half =
      "Three of the set's 6 files were written before the run stopped; the other 3 were not" + partlyOld;
  const std::string allButOne =
      "Five of the set's 6 files were written before the run stopped; the other one was not" + partlyOld;
  const Case cases[] = {
      {Stop::Folder, 0, none},
      {Stop::Folder, 2, "Two of the set's 6 files were written before the run stopped; the other 4 were not" + partlyOld},
      {Stop::Folder, 5, allButOne},
      {Stop::ReadOnly, 0, none},
      {Stop::ReadOnly, 3, half},
      {Stop::ReadOnly, 5, allButOne},
      {Stop::ReadOnlyWhileItWaits, 0, none},
      {Stop::ReadOnlyWhileItWaits, 3, half},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.stop) << " at image " << c.at);
    reset();
    ASSERT_EQ(chmod(set().c_str(), 0777), 0);
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    const std::string stop = set() + "/" + names[c.at];
    if (c.stop == Stop::Folder) {
      fs::create_directory(stop);
    } else {
      for (const std::string& name : names) putImage(name, "earlier");
      // After the check before the run, which would have refused it: before the entry of the image,
      // or before the next entry, once its new image waits.
      const int refresh = int(c.at / 2) + (c.stop == Stop::ReadOnly ? 1 : 2);
      ctx.onRefresh = [&, refresh](int n) {
        if (n == refresh) {
          ASSERT_EQ(chmod(stop.c_str(), 0444), 0);
        }
      };
    }
    answer(input, set());
    RoofToTGA(ctx, "ROOF", false, "Roof", true);
    const std::string said =
        c.stop == Stop::Folder ? "could not create the output file \"" + stop + "\": it is a folder, not a file."
        : c.stop == Stop::ReadOnly
            ? "could not create the output file \"" + stop + "\": it is read-only, and you may not write it."
            : "The file \"" + stop + "\" was made read-only during the run and was kept unchanged.";
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{said + " " + c.howFar});
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const std::string path = set() + "/" + names[i];
      if (i < c.at) {
        EXPECT_EQ(readFile(path), images[i]);
      } else if (c.stop == Stop::Folder) {
        EXPECT_EQ(fs::exists(path), i == c.at);
      } else {
        EXPECT_EQ(readFile(path), "earlier");
      }
    }
    EXPECT_FALSE(ctx.visible(kBar));
  }
}

// Another program changes the roof file during the run: the images read before it are written, the
// run stops at the first image read after it (a new file, which takes its name all the same), and
// says what changed and how far the set came, since an earlier set in the folder is now partly old.
// Where that is the set's last image, all were written, from an input that changed.
TEST_F(RoofTga, AnInputChangedDuringTheRunStopsTheSetAndSaysHowFarItCame) {
  std::vector<TestRoof> bridges;
  for (int32_t i = 0; i <= int32_t(SetFiles::kBatchFiles); ++i) {
    bridges.push_back(roofAt(i, i + 1, 0, 1, uint32_t(i), false));
    bridges.back().bridgeNumber = i + 1;
  }
  struct Case {
    const char* what;
    std::string tag;
    std::string bytes;
    int changedAt;  // the refresh of the progress bar before that entry's images
    size_t written;
    std::string howFar;
  };
  const Case cases[] = {
      {"before the second roof", "ROOF",
       cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1), roofAt(2, 4, 0, 2, 2), roofAt(4, 6, 0, 2, 3)}), 2, 3,
       "Three of the set's 6 files were written before the run stopped; the other 3 were not (where an earlier run "
       "left files of those names, the set there is now partly old)."},
      // A batch of images taken their names before the change; the last image alone after it.
      {"before the last bridge", "BRDG", cc2RoofFile("BRDG", bridges), int(bridges.size()), bridges.size(),
       "All " + std::to_string(bridges.size()) +
           " of the set's files were written, from an input that changed while the run read it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    writeFile(dir.file("in"), c.bytes);
    ASSERT_EQ(chmod(dir.file("in").c_str(), 0644), 0);
    ctx.onRefresh = [&](int n) {
      if (n == c.changedAt) {
        ASSERT_EQ(chmod(dir.file("in").c_str(), 0444), 0);
      }
    };
    answer(dir.file("in"), set());
    RoofToTGA(ctx, c.tag, false, c.tag == "BRDG" ? "Bridg" : "Roof", true);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"input file \"" + dir.file("in") +
                                       "\" changed while it was read: only its permissions, owner or group changed. " +
                                       c.howFar});
    EXPECT_EQ(filesIn(set()).size(), c.written);
    EXPECT_FALSE(ctx.visible(kBar));
  }
}

TEST_F(RoofTga, SetRebuildsTheRoofFileInEitherOrientation) {
  const std::vector<TestRoof> roofs = {roofAt(0, 3, 0, 2, 1), roofAt(40, 42, 10, 13, 2), roofAt(-4, 1, 7, 8, 3),
                                       TestRoof{}};
  const std::string original = cc2RoofFile("ROOF", roofs);
  for (bool bottomToTop : {false, true}) {
    SCOPED_TRACE(bottomToTop);
    reset();
    ASSERT_EQ(split(original, "ROOF", bottomToTop).size(), 8u);
    // Files of other kinds, short names and folders not named like an image are passed over.
    putImage("notes.txt", "x");
    putImage("a.tga", "x");
    fs::create_directory(set() + "/Ext0009.1.1");
    dialogs.requests.clear();
    EXPECT_EQ(rebuild(), original);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Folder);
    EXPECT_EQ(request(0).title, "Select Roofs-Folder for Input");
    EXPECT_EQ(request(0).prompt, "select a folder with the graphical content for re-building new 'Roof###' file");
    EXPECT_EQ(request(0).actionCaption, "Select");
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
    EXPECT_EQ(request(1).title, "Create new CC2 Roof-File for Output");
    EXPECT_EQ(request(1).actionCaption, "Create");
    // The folder's items, every one counted.
    EXPECT_EQ(request(1).prompt, "enter name for the new file to re-build with 11 entries");
    EXPECT_EQ(request(1).suggestedName, "new Roof");
    EXPECT_EQ(request(1).filter, "special/any");
    EXPECT_EQ(ctx.progress[kBar].maximum, 3);
    EXPECT_FALSE(ctx.visible(kBar));
  }
  const MacInfo info = readMacInfo(dir.file("out"));
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "ROOF");
  }
}

TEST_F(RoofTga, ImagesOfAPairMakeOneEntry) {
  // The example of two 20 x 10 images at (120, 80): 832 bytes.
  const Picture ext = patterned(20, 10, 1), in = patterned(20, 10, 2);
  putImage("Ext0003.120.80.tga", tgaBytes(ext));
  putImage("Int0003.120.80.tga", tgaBytes(in, {0, 0, 0x01}));
  const std::string expected = "ROOF" + be32(1) + be32(0) + be32(0) + be16(120) + be16(140) + be16(80) + be16(90) +
                               be32(0) + be32(400) + pixelBytes(ext.pixels, true) + pixelBytes(in.pixels, true);
  ASSERT_EQ(expected.size(), 832u);
  EXPECT_EQ(rebuild(), expected);

  // A folder without a pair gives the header alone, and says so.
  reset();
  putImage("Brdg0000.0.0.tga", tgaBytes(ext));
  EXPECT_EQ(rebuild(), "ROOF" + be32(0) + be32(0) + be32(0));
  EXPECT_EQ(ctx.progress[kBar].maximum, -1);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"no pair of roof images (Ext0000.xxx.yyy.tga and "
                                                       "Int0000.xxx.yyy.tga) found in the folder \"" +
                                                       set() + "\": the new roof file holds no roofs."});

  // Numbers, not names, decide the order; a far edge beyond 16 bits keeps its low 16 bits.
  reset();
  const Picture a = patterned(2, 1, 3), b = patterned(1, 1, 4);
  putImage("Ext0010.70000.5.tga", tgaBytes(a));
  putImage("Int0010.1.1.tga", tgaBytes(a));
  putImage("ext0002.-3.0.tga", tgaBytes(b));
  putImage("INT0002.0.0.tga", tgaBytes(b));
  const std::string twoEntries = "ROOF" + be32(2) + be32(0) + be32(0) + be16(uint32_t(-3)) + be16(uint32_t(-2)) +
                                 be16(0) + be16(1) + be32(0) + be32(2) + be16(70000 & 0xFFFF) +
                                 be16(70002 & 0xFFFF) + be16(5) + be16(6) + be32(4) + be32(8) +
                                 pixelBytes(b.pixels, true) + pixelBytes(b.pixels, true) +
                                 pixelBytes(a.pixels, true) + pixelBytes(a.pixels, true);
  EXPECT_EQ(rebuild(), twoEntries);
}

TEST_F(RoofTga, SetsThatCannotBeRebuilt) {
  const Picture p = patterned(2, 2);
  const std::string good = tgaBytes(p);
  const std::string deep = tgaBytes(p, {0, 0, 0x21, 2, 24});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> images;
    std::string message;
  };
  const std::string path = dir.file("set") + "/";
  const Case cases[] = {
      {"a name without coordinates, before a 24-bit image",
       {{"Ext0000.0.0.tga", deep}, {"Ext0001.tga", good}, {"Int0000.0.0.tga", good}},
       "one or more images have no hotspot coordinates in filename 'Ext0000.xxx.yyy.tga, Int0000.xxx.yyy.tga, "
       "Ext0001.xxx.yyy.tga, ...'. File name read: Ext0001.tga. Operation stopped."},
      {"a 24-bit bridge image among the roofs",
       {{"Brdg0000.1.1.tga", deep}, {"Ext0000.0.0.tga", good}, {"Int0000.0.0.tga", good}},
       "one or more images are not in 16-bit encoded: file Brdg0000.1.1.tga is a 24-bit Uncompressed, True-color "
       "Image. Operation stopped."},
      {"pixels missing",
       {{"Ext0000.0.0.tga", good}, {"Int0000.0.0.tga", good.substr(0, good.size() - 1)}},
       "file \"" + path + "Int0000.0.0.tga\" holds fewer pixels than its header names. Operation stopped."},
      {"an exterior image without its interior image",
       {{"Ext0000.0.0.tga", good},
        {"Ext0001.0.0.tga", good},
        {"Ext0002.0.0.tga", good},
        {"Int0000.0.0.tga", good},
        {"Int0002.0.0.tga", good}},
       path + "Ext0001.0.0.tga has no corresponding interior roof image with same index (1). Operation stopped."},
      {"more interior images",
       {{"Ext0000.0.0.tga", good},
        {"Ext0001.0.0.tga", good},
        {"Int0000.0.0.tga", good},
        {"Int0001.0.0.tga", good},
        {"Int0002.0.0.tga", good}},
       "Number of exterior images (2) differs from number of interior images (3). Operation stopped."},
      {"an interior image of another size",
       {{"Ext0004.0.0.tga", good}, {"Int0004.0.0.tga", tgaBytes(patterned(2, 3))}},
       path + "Int0004.0.0.tga differs in size from its exterior roof image with same index (4). Operation "
              "stopped."},
      // A negative number is passed over, so the interior image stands alone.
      {"a negative number",
       {{"Ext-001.0.0.tga", good}, {"Int0000.0.0.tga", good}},
       "Number of exterior images (0) differs from number of interior images (1). Operation stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    for (const auto& [name, bytes] : c.images) putImage(name, bytes);
    writeFile(dir.file("out"), "old");
    rebuild();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(dialogs.requests.size(), 1u);  // refused before the new file is named
    EXPECT_EQ(readFile(dir.file("out")), "old");
    EXPECT_FALSE(ctx.visible(kBar));
  }

  // No CC2 reader takes more than 1500 roofs.
  reset();
  std::remove(dir.file("out").c_str());
  writeFile(dir.file("empty.tga"), tgaHeader({0, 0}));
  for (int i = 0; i < 1501; ++i)
    for (const char* prefix : {"Ext", "Int"})
      fs::create_hard_link(dir.file("empty.tga"), set() + "/" + roofset::imageName(prefix, i, roofset::Corner{}));
  EXPECT_EQ(rebuild(), "");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"out of bounds: can handle only 1500 entries max."});
}

// Strays (images of another prefix) are tested for their type and depth only; the images of a
// pair are read whole, and an image of no pixels lacks none, wherever its pixels would start.
TEST_F(RoofTga, OnlyThePairsAreReadForTheirPixels) {
  const Picture p = patterned(2, 2, 1);
  putImage("Ext0001.0.0.tga", tgaBytes(p));
  putImage("Int0001.0.0.tga", tgaBytes(p));
  putImage("Brdg0001.0.0.tga", tgaBytes(p).substr(0, 24));
  const std::string pixels = pixelBytes(p.pixels, true);
  EXPECT_EQ(rebuild(), "ROOF" + be32(1) + be32(0) + be32(0) + be16(0) + be16(2) + be16(0) + be16(2) + be32(0) +
                           be32(8) + pixels + pixels);
  EXPECT_TRUE(dialogs.messages.empty());

  // An id field of 5 bytes that the file does not hold, in front of 0 x 7 pixels: the file ends
  // before its pixel data, which is said, and the roof has no pixels to miss.
  reset();
  const std::string noPixels = tgaHeader({0, 7}).replace(0, 1, "\x05");
  ASSERT_EQ(noPixels.size(), 18u);
  putImage("Ext0001.0.0.tga", noPixels);
  putImage("Int0001.0.0.tga", noPixels);
  writeFile(dir.file("out"), "old");
  EXPECT_EQ(rebuild(), "ROOF" + be32(1) + be32(0) + be32(0) + be16(0) + be16(0) + be16(0) + be16(7) + be32(0) +
                           be32(0));
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"unexpected end of file after header in " + set() +
                                                            "/Ext0001.0.0.tga",
                                                        "unexpected end of file after header in " + set() +
                                                            "/Int0001.0.0.tga"}));
}

// A folder that cannot be listed is refused by name before the new file is named; nothing is
// written over the file chosen before. So is an image that cannot be read, a named pipe among them,
// which must never block the run.
TEST_F(RoofTga, FoldersAndImagesThatCannotBeReadAreRefused) {
  putImage("Ext0001.0.0.tga", tgaBytes(patterned(2, 2)));
  putImage("Int0001.0.0.tga", tgaBytes(patterned(2, 2)));
  writeFile(dir.file("out"), "old");
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(set().c_str(), 0000), 0);
  {
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    rebuild();
  }
  ASSERT_EQ(chmod(set().c_str(), 0755), 0);
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{cannotListMessage(FileItem(set()), FileProblem::NoPermission)});
  EXPECT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(readFile(dir.file("out")), "old");

  // An item that is no folder is named too.
  reset();
  answer(dir.file("out"), dir.file("out"));
  TGAToRoof(ctx);
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{cannotListMessage(FileItem(dir.file("out")), FileProblem::NotAFolder)});
  EXPECT_EQ(readFile(dir.file("out")), "old");

  reset();
  putImage("Ext0001.0.0.tga", tgaBytes(patterned(2, 2)));
  putImage("Int0001.0.0.tga", tgaBytes(patterned(2, 2)));
  ASSERT_EQ(mkfifo((set() + "/Brdg0001.0.0.tga").c_str(), 0666), 0);
  EXPECT_EQ(rebuild(), "old");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotReadMessage(FileItem(set() + "/Brdg0001.0.0.tga"),
                                                                         FileProblem::NotAFile)});
}

// An item named like a roof image that is no readable file is named itself, not the exterior image
// its absence leaves unpaired; nothing is written over the file chosen before.
TEST_F(RoofTga, AnItemNamedLikeAnImageThatIsNoReadableFileIsNamed) {
  const std::string stranger = set() + "/Ext0001.0.0.tga";
  const std::pair<FileProblem, std::function<void()>> strangers[] = {
      {FileProblem::Folder, [&] { fs::create_directory(stranger); }},
      {FileProblem::DanglingLink, [&] { fs::create_symlink("nowhere.tga", stranger); }},
  };
  for (const auto& [problem, make] : strangers) {
    SCOPED_TRACE(int(problem));
    reset();
    for (const char* name : {"Ext0000.0.0.tga", "Int0000.0.0.tga", "Int0001.0.0.tga", "Ext0002.0.0.tga",
                             "Int0002.0.0.tga"})
      putImage(name, tgaBytes(patterned(2, 2)));
    make();
    writeFile(dir.file("out"), "old");
    EXPECT_EQ(rebuild(), "old");
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotReadMessage(FileItem(stranger), problem)});
    EXPECT_EQ(dialogs.requests.size(), 1u);
  }
}

// Images that go or shrink after the scan leave zeros, so the roofs after them keep their offsets;
// such a file is degraded and never replaces one that stood.
TEST_F(RoofTga, ImagesThatChangeWhileTheFileIsWrittenKeepTheOffsets) {
  const Picture p = patterned(2, 2, 5), q = patterned(2, 2, 6);
  auto putSet = [&] {
    for (const char* name : {"Ext0000.0.0.tga", "Int0000.0.0.tga", "Ext0001.2.0.tga"}) putImage(name, tgaBytes(p));
    putImage("Int0001.2.0.tga", tgaBytes(q));
  };
  // Two redraws while the directory is written, then one before each pair's images are copied.
  auto damage = [&](int n) {
    if (n != 3) return;
    fs::remove(set() + "/Ext0000.0.0.tga");
    putImage("Int0000.0.0.tga", tgaHeader({2, 2}));
    putImage("Ext0001.2.0.tga", tgaBytes(p).substr(0, 18 + 6));
  };
  const std::string zeros(8, '\0');
  const std::string head = "ROOF" + be32(2) + be32(0) + be32(0) + be16(0) + be16(2) + be16(0) + be16(2) + be32(0) +
                           be32(8) + be16(2) + be16(4) + be16(0) + be16(2) + be32(16) + be32(24);
  const std::vector<std::string> messages = {
      "file not found: " + set() + "/Ext0000.0.0.tga",
      "unexpected end of file after header in " + set() + "/Int0000.0.0.tga",
      "input file \"" + set() + "/Ext0001.2.0.tga\" ends early: 1 of its 4 pixel words; its place in the roof file "
                                 "holds zeros."};
  putSet();
  ctx.onRefresh = damage;
  EXPECT_EQ(rebuild(), head + zeros + zeros + zeros + pixelBytes(q.pixels, true));
  EXPECT_EQ(dialogs.messages, messages);

  // Over an existing file the degraded result is given up.
  reset();
  putSet();
  ctx.onRefresh = damage;
  writeFile(dir.file("out"), "old");
  EXPECT_EQ(rebuild(), "old");
  std::vector<std::string> kept = messages;
  kept.push_back("The existing file \"" + dir.file("out") + "\" was kept unchanged.");
  EXPECT_EQ(dialogs.messages, kept);

  // An image that is no longer 16-bit stops the run: the file, whose directory already names every
  // image, is given up, and an existing one stays.
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    reset();
    putSet();
    ctx.onRefresh = [&](int n) {
      if (n == 4) putImage("Ext0001.2.0.tga", tgaBytes(p, {0, 0, 0x21, 10}));
    };
    std::remove(dir.file("out").c_str());
    if (existing) writeFile(dir.file("out"), "old");
    EXPECT_EQ(rebuild(), existing ? "old" : "");
    EXPECT_EQ(fileExists(dir.file("out")), existing);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"image is not 16-bit encoded: file Ext0001.2.0.tga is a 16-bit "
                                                         "RLE-compressed, True-color Image. Operation stopped. Nothing "
                                                         "was written."});
    EXPECT_FALSE(ctx.visible(kBar));
  }
}

}  // namespace
}  // namespace wendrake
