// The 'stri' editor window over a game executable whose resource fork travels in its sidecar.
#include "utilities/windowstriresedit.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/io/macinfo.h"
#include "platform/macres/appledouble.h"
#include "platform/macres/resourcefork.h"
#include "support/macfixtures.h"
#include "support/refusedmemory.h"
#include "support/shellfixture.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"
#include "utilities/stridata.h"
#include "support/systemcallhooks.h"

namespace wendrake {
namespace {

using test::readFile;
using test::writeFile;

// The strings as the game stores them: Mac Roman bytes, one holding a TAB.
const std::vector<std::string> kStrings = {"Gr\x9A\xA7" "e", "Name:\tValue", "Pz.Kpfw. IV"};
const std::string kIcon = std::string("\x00\x01\x02\xFF", 4);
const std::string kComment = "made on a Mac";

// 'stri' data written by hand: offsets from byte 8, strings after the table.
std::string striData(const std::vector<std::string>& strings) {
  std::string table, area;
  for (const auto& s : strings) {
    test::putBE(table, 4, 4 * strings.size() + area.size());
    area += s + '\0';
  }
  std::string d = "stri";
  test::putBE(d, 4, strings.size());
  return d + table + area;
}

class StriEditor : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    w = WindowStriResEdit::instance();
  }
  // A game executable with its sidecar: Finder info, a comment and the fork with the 'stri'
  // resource between two others.
  std::string game(const std::string& stri, const std::string& name = "A Bridge Too Far") {
    writeFile(dir.file(name), "data fork");
    const std::string sidecar = test::appleDouble(
        {{appledouble::kFinderInfoEntry, test::finderInfo("APPL", "ZIVO")},
         {4, kComment},
         {appledouble::kResourceForkEntry, test::resourceFork({{"ICN#", 128, "", 0x20, kIcon},
                                                               {"stri", 1000, "CC Strings", 0x00, stri},
                                                               {"STR ", -16396, "Version", 0x00, "2.0b"}})}});
    writeFile(dir.file("._" + name), sidecar);
    return dir.file(name);
  }
  // Makes the sidecar another user's (1234) of the group "users", which the test joins: it may be
  // written but not owned, so it is written over in place. The game file and its folder all may write.
  void ofAnotherUser(const std::string& path, const std::string& sidecarPath) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chown(sidecarPath.c_str(), 1234, 100), 0);
    ASSERT_EQ(chmod(sidecarPath.c_str(), 0664), 0);
    const gid_t users[] = {100};
    ASSERT_EQ(setgroups(1, users), 0);
  }
  void load(const std::string& path) {
    dialogs.answer(path);
    ASSERT_TRUE(button("PushButtonLoad")->push());
  }
  void patch(const std::string& path) {
    dialogs.answer(path);
    ASSERT_TRUE(button("PushButtonSave")->push());
  }
  std::vector<std::string> rows() {
    std::vector<std::string> r;
    for (int i = 0; i < list()->rowCount(); ++i) r.push_back(list()->cell(i, 0));
    return r;
  }
  // Whether a row takes an edit: tries one and puts the old text back.
  bool editable(int row) {
    std::string before = list()->cell(row, 0);
    if (!list()->editCell(row, 0, "probe")) return false;
    list()->setCell(row, 0, before);
    return true;
  }
  ui::ListBox* list() { return w->control<ui::ListBox>("ListBox1"); }
  ui::PushButton* button(const char* name) { return w->control<ui::PushButton>(name); }
  ui::CheckBox* box() { return w->control<ui::CheckBox>("CheckBoxControlEditable"); }
  std::string label(const char* name) { return w->control<ui::StaticText>(name)->text(); }

  test::TempDir dir;
  WindowStriResEdit* w = nullptr;
};

TEST_F(StriEditor, OpensEmpty) {
  EXPECT_EQ(w->title(), "Edit the stri-Resource");
  EXPECT_EQ(w->controls().size(), 10u);
  EXPECT_EQ(list()->rowCount(), 0);
  EXPECT_FALSE(box()->value());
  for (const char* name : {"StaticTextFileName", "StaticTextReport", "StaticTextComment"}) EXPECT_EQ(label(name), "");
  EXPECT_EQ(button("PushButtonSave")->caption(), "Patch...");
}

TEST_F(StriEditor, LoadShowsTheStringsAndProtectsThoseWithControlCharacters) {
  const std::string path = game(striData(kStrings));
  load(path);
  const FileRequest& r = dialogs.requests.at(0).request;
  EXPECT_EQ(r.title, "Select ZIVO File to read the 'stri'-Resource from");
  EXPECT_EQ(r.prompt, "select a executable file named 'A Bridge Too Far' for getting the 'stri'-resource.");
  EXPECT_EQ(r.actionCaption, "Select");
  EXPECT_EQ(r.filter, "special/any");
  EXPECT_EQ(rows(), kStrings);
  EXPECT_EQ(label("StaticTextFileName"), "File: " + path);
  EXPECT_EQ(label("StaticTextReport"), "3 entries found.");
  EXPECT_EQ(label("StaticTextComment"), "(unknown number of entries)");
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(editable(0));
  EXPECT_FALSE(editable(1));
  // The box makes every row editable; turning it off again takes nothing back until a load.
  box()->click();
  EXPECT_TRUE(editable(1));
  box()->click();
  EXPECT_TRUE(editable(1));
  load(path);
  EXPECT_FALSE(editable(1));
  box()->click();
  load(path);
  EXPECT_TRUE(editable(1));
}

TEST_F(StriEditor, PatchWritesTheListBackAndKeepsEverythingElse) {
  const std::string path = game(striData(kStrings));
  // Bytes behind the last entry belong to no entry: the sidecar keeps them.
  const std::string behind(26, '\x7E');
  writeFile(dir.file("._A Bridge Too Far"), readFile(dir.file("._A Bridge Too Far")) + behind);
  const std::string before = readFile(dir.file("._A Bridge Too Far"));
  load(path);
  ASSERT_TRUE(list()->editCell(2, 0, "Pz.Kpfw. IV “Ausf. H”"));
  patch(path);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"This will overwrite existing 'stri'-resources with ID=1000 "
                                                       "without any warning! You can cancel in the next dialog."});
  const FileRequest& r = dialogs.requests.at(1).request;
  EXPECT_EQ(r.title, "Select ZIVO File to write the 'stri'-Resource to");
  EXPECT_EQ(r.prompt, "select a executable file named 'A Bridge Too Far' for patching the 'stri'-resource.");
  EXPECT_EQ(r.actionCaption, "Patch");

  auto sidecar = appledouble::readSidecar(path);
  ASSERT_TRUE(sidecar);
  EXPECT_EQ(readFile(path), "data fork");
  EXPECT_EQ(sidecar->entry(appledouble::kFinderInfoEntry), test::finderInfo("APPL", "ZIVO"));
  EXPECT_EQ(sidecar->entry(4), kComment);
  // Everything before the fork lies where it lay; only the fork's length field (the last four
  // bytes of the descriptors) changed.
  const size_t forkAt = 62 + test::finderInfo("APPL", "ZIVO").size() + kComment.size();
  EXPECT_EQ(sidecar->bytes().substr(0, 58), before.substr(0, 58));
  EXPECT_EQ(sidecar->bytes().substr(62, forkAt - 62), before.substr(62, forkAt - 62));
  const size_t forkLength = sidecar->entry(appledouble::kResourceForkEntry).size();
  EXPECT_EQ(sidecar->bytes().size(), forkAt + forkLength + behind.size());
  EXPECT_EQ(sidecar->bytes().substr(forkAt + forkLength), behind);

  auto fork = ResourceFork::parse(sidecar->entry(appledouble::kResourceForkEntry));
  ASSERT_TRUE(fork);
  ASSERT_EQ(fork->types().size(), 3u);
  EXPECT_EQ(fork->types()[0].resources[0].data, kIcon);
  EXPECT_EQ(fork->types()[0].resources[0].attributes, 0x20);
  EXPECT_EQ(fork->get("STR ", -16396), "2.0b");
  EXPECT_EQ(fork->types()[2].resources[0].name, "Version");
  EXPECT_EQ(sidecar->entry(appledouble::kResourceForkEntry).substr(16, 240), std::string(240, '\x5A'));
  // Unedited rows keep their bytes; the edited one is stored as Mac text.
  EXPECT_EQ(fork->get("stri", 1000),
            striData({kStrings[0], kStrings[1], "Pz.Kpfw. IV \xD2" "Ausf. H\xD3"}));
  EXPECT_EQ(fork->types()[1].resources[0].name, "CC Strings");
}

TEST_F(StriEditor, PatchOfAnEmptyListWritesEightBytes) {
  const std::string path = game(striData(kStrings));
  patch(path);
  EXPECT_EQ(openResourceFork(path)->get("stri", 1000), std::string("stri\0\0\0\0", 8));
}

// A sidecar that cannot be replaced is named with the reason, and kept: whether its folder takes no
// new file, or another program puts a folder under its name just as the new one is to take it.
TEST_F(StriEditor, PatchThatCannotReplaceTheSidecarSaysWhy) {
  const std::string path = game(striData(kStrings));
  const std::string sidecarPath = dir.file("._A Bridge Too Far");
  const std::string sidecar = readFile(sidecarPath);
  load(path);
  const std::string start = "the resource fork could not be written into \"" + sidecarPath + "\": ";

  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(sidecarPath.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  {
    test::WithoutRootRights unprivileged;
    if (unprivileged.ok()) patch(path);
  }
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  if (dialogs.messages.size() < 2) GTEST_SKIP() << "cannot give up root's rights";
  EXPECT_EQ(dialogs.messages.back(), start + "its folder \"" + dir.path() +
                                         "\" may not be written: permission denied. The existing file was kept unchanged.");
  EXPECT_EQ(readFile(sidecarPath), sidecar);

  {
    bool acted = false;
    const test::SystemCallHooks hooks([&](const std::string& name) {
      if (name != sidecarPath || acted) return;
      acted = true;
      ASSERT_EQ(rename(name.c_str(), dir.file("kept").c_str()), 0);
      ASSERT_EQ(mkdir(name.c_str(), 0777), 0);
    });
    patch(path);
  }
  EXPECT_EQ(dialogs.messages.back(), start + "it is a folder, not a file. No file was written under its name. The file \"" +
                                         sidecarPath + "\" that stood under the name was removed during the run.");
  EXPECT_EQ(readFile(dir.file("kept")), sidecar);
  EXPECT_EQ(FileItem(dir.path()).count(), 2);  // the file and "kept": no temporary file stays

  // Another program saves the sidecar anew while the run writes its own: the other program's stays.
  ASSERT_EQ(rmdir(sidecarPath.c_str()), 0);
  writeFile(sidecarPath, sidecar);
  const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, sidecarPath.c_str(), anHourAgo, 0), 0);
  const std::string theirs = sidecar + "their bytes";
  {
    const test::SystemCallHooks hooks([](const std::string&) {},
                                      [&](const std::string&) {
                                        writeFile(dir.file("theirs"), theirs);
                                        ASSERT_EQ(rename(dir.file("theirs").c_str(), sidecarPath.c_str()), 0);
                                      });
    patch(path);
  }
  EXPECT_EQ(dialogs.messages.back(), start + "input file \"" + sidecarPath +
                                         "\" changed while it was read: another program replaced, moved "
                                         "or removed the file under its name. The file \"" + sidecarPath +
                                         "\" was not replaced: it stays as that program left it.");
  EXPECT_EQ(readFile(sidecarPath), theirs);
}

// Another user's sidecar, which the user may write but not own, is written over in place; where the
// disk fills up part way, the sidecar is damaged, and the message says so and names the temporary
// file that holds the whole new sidecar, rather than call the old one kept.
TEST_F(StriEditor, ASidecarTheDiskRefusesBeforeItsFirstByteStaysAsItWas) {
  const std::string path = game(striData(kStrings));
  const std::string sidecarPath = dir.file("._A Bridge Too Far");
  load(path);
  const std::string sidecar = readFile(sidecarPath);
  ASSERT_NO_FATAL_FAILURE(ofAnotherUser(path, sidecarPath));
  {
    test::WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
        .writing = [&](const std::string& written) { return written == sidecarPath ? ENOSPC : 0; }});
    patch(path);
  }
  setgroups(0, nullptr);
  // Another user's sidecar is written over in place; the disk refused its first byte, so nothing of
  // it changed, and no temporary file is left to name.
  EXPECT_EQ(dialogs.messages.back(), "the resource fork could not be written into \"" + sidecarPath +
                                         "\": the disk is full. The existing file was kept unchanged.");
  EXPECT_EQ(readFile(sidecarPath), sidecar);
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // the game file (a listing passes over sidecars): no temporary file
}

// Another user's sidecar (written over in place), saved a moment ago on a file system of whole-second
// times that takes room only by lengthening a file (ext3): a longer list is written into it, and the
// copy's own zeros are never taken for another program's write.
TEST_F(StriEditor, ASidecarSavedAMomentAgoTakesALongerListWhereRoomIsTakenOnlyByLengthening) {
  const std::string path = game(striData(kStrings));
  const std::string sidecarPath = dir.file("._A Bridge Too Far");
  const size_t before = readFile(sidecarPath).size();
  load(path);
  ASSERT_TRUE(list()->editCell(2, 0, "Pz.Kpfw. IV Ausf. H, a longer name"));
  ASSERT_NO_FATAL_FAILURE(ofAnotherUser(path, sidecarPath));
  bool lengthened = false;
  {
    test::WithoutRootRights unprivileged;
    const test::SystemCallHooks ext3(test::SystemCallHooks::Hooks{
        .refusing = [](const std::string& call, const std::string&) { return call == "fallocate" ? EOPNOTSUPP : 0; },
        .wholeSecondTimes = [&](const std::string& p) { return p == sidecarPath; },
        .stepping = [&](const std::string& call, const std::string& p) {
          lengthened = lengthened || (call == "posix_fallocate" && p == sidecarPath);
        }});
    if (unprivileged.ok()) patch(path);
  }
  setgroups(0, nullptr);
  if (dialogs.messages.empty()) GTEST_SKIP() << "cannot give up root's rights";
  EXPECT_TRUE(lengthened);
  // The save's own warning, and nothing after it.
  EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back();
  EXPECT_GT(readFile(sidecarPath).size(), before);
  EXPECT_EQ(openResourceFork(path)->get("stri", 1000),
            striData({kStrings[0], kStrings[1], "Pz.Kpfw. IV Ausf. H, a longer name"}));
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // the game file (a listing passes over sidecars): no temporary file
}

// Another program rewrites the sidecar in its place before each call the save makes, from reading
// it again to putting the new one in its place: the other program's sidecar is never lost, and where
// the rewrite came before the commit, the save says the sidecar changed while it was read.
TEST_F(StriEditor, AnotherProgramsRewriteOfTheSidecarAtEveryStepStays) {
  const std::string path = game(striData(kStrings));
  const std::string sidecarPath = dir.file("._A Bridge Too Far");
  const std::string ours = readFile(sidecarPath);
  const std::string theirs = ours + "their bytes";
  using test::Step;
  auto save = [&](int actAt, std::vector<Step>& steps) {
    writeFile(sidecarPath, ours);
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, sidecarPath.c_str(), anHourAgo, 0), 0);
    load(path);
    dialogs.messages.clear();
    const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
        .stepping = [&](const std::string& call, const std::string& p) {
          if (static_cast<int>(steps.size()) == actAt) writeFile(sidecarPath, theirs);
          steps.push_back({call, p});
        }});
    patch(path);
  };
  std::vector<Step> plain;
  save(-1, plain);
  // The save's own warning comes first; anything after it is a report.
  ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back();
  // The save's own reading of the sidecar (its stamp, after its descriptor was reopened for reading),
  // and the call that commits the new sidecar.
  const int commit = test::commitStep(plain, sidecarPath);
  const int opened = test::openedStep(plain, sidecarPath, commit);
  ASSERT_GE(opened, 0);
  ASSERT_GE(commit, 0);
  for (int k = 0; k < static_cast<int>(plain.size()); ++k) {
    SCOPED_TRACE("the rewrite before " + plain[size_t(k)].call + " " + plain[size_t(k)].path + ", step " +
                 std::to_string(k));
    std::vector<Step> steps;
    save(k, steps);
    // Before the save read the sidecar, the save took the other program's as its own; after the
    // commit, the other program's is a later save over the result.
    if (k <= opened) continue;
    EXPECT_EQ(readFile(sidecarPath), theirs);
    if (k > commit) continue;
    ASSERT_GT(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages.back().find("changed while it was read"), std::string::npos) << dialogs.messages.back();
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2) << "no temporary file stays";
}

TEST_F(StriEditor, FilesWithoutAForkOrWithoutTheResource) {
  writeFile(dir.file("plain"), "no fork");
  load(dir.file("plain"));
  patch(dir.file("plain"));
  EXPECT_FALSE(test::fileExists(dir.file("._plain")));  // a file without a fork is not given one
  EXPECT_EQ(label("StaticTextReport"), "");

  load(game(striData(kStrings)));
  const std::vector<std::string> loaded = rows();
  const std::string first = label("StaticTextFileName");
  load(game("", "no stri"));
  EXPECT_EQ(label("StaticTextReport"), "0 entries found.");
  EXPECT_EQ(label("StaticTextComment"), "(unknown number of entries)");
  EXPECT_EQ(label("StaticTextFileName"), first);
  load(game(std::string("\0\0\0\0\0\0\0\0", 8), "count 0"));
  EXPECT_EQ(label("StaticTextFileName"), "File: " + dir.file("count 0"));
  load(game(std::string("STRI\xFF\xFF\xFF\xFE", 8), "negative"));
  EXPECT_EQ(label("StaticTextReport"), "-2 entries found.");
  EXPECT_EQ(rows(), loaded);
  load(game("RTS!" + striData({"x"}).substr(4), "wrong tag"));
  EXPECT_EQ(rows(), std::vector<std::string>{"x"});
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{
                "no resource fork found or access denied.",
                "This will overwrite existing 'stri'-resources with ID=1000 without any warning! You can cancel in "
                "the next dialog.",
                "no resource fork found or access denied.",
                "not enough memory to read into RAM, or empty or no 'stri' resource at all found with ID=1000",
                "invalid 'stri' header found inside resource: " + std::string(4, '\0'),
                "number of entries = 0, nothing will be read.",
                "invalid 'stri' header found inside resource: STRI",
                "number of entries = 0, nothing will be read.",
                "invalid 'stri' header found inside resource: RTS!",
            }));
}

// A sidecar of gigabytes (sparse: it costs no disk) is longer than its format allows: it is named,
// and neither read nor changed, for loading as for patching.
TEST_F(StriEditor, ASidecarOfGigabytesIsNamedAndLeftAlone) {
  const std::string path = game(striData(kStrings));
  const std::string sidecar = dir.file("._A Bridge Too Far");
  test::makeSparse(sidecar, int64_t{8} << 30);
  const test::FileState before = test::fileState(sidecar);
  const int64_t readBefore = test::bytesReadSoFar();
  load(path);
  patch(path);
  if (readBefore >= 0) {
    EXPECT_LT(test::bytesReadSoFar() - readBefore, int64_t{1} << 20);
  }
  const std::string refusal = "the resource fork's sidecar \"" + sidecar +
                              "\" is larger than an AppleDouble file can be (a resource fork holds at most 16 MiB); "
                              "it was neither read nor changed.";
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{refusal,
                                                        "This will overwrite existing 'stri'-resources with ID=1000 "
                                                        "without any warning! You can cancel in the next dialog.",
                                                        refusal}));
  EXPECT_EQ(list()->rowCount(), 0);
  EXPECT_EQ(label("StaticTextFileName"), "");
  EXPECT_TRUE(test::fileState(sidecar) == before);
}

// A sidecar of a few bytes whose descriptor claims gigabytes is damaged, not too large: it is named
// as such, and neither read nor changed.
TEST_F(StriEditor, ADamagedSidecarIsNamedAndLeftAlone) {
  writeFile(dir.file("exe"), "data fork");
  std::string damaged = test::appleDouble({{appledouble::kResourceForkEntry, std::string(26, 'f')}});
  ASSERT_EQ(damaged.size(), 64u);
  damaged.replace(26 + 8, 4, std::string("\x80\0\0\0", 4));  // its length: 2 GiB
  writeFile(dir.file("._exe"), damaged);
  load(dir.file("exe"));
  patch(dir.file("exe"));
  const std::string refusal = "the resource fork's sidecar \"" + dir.file("._exe") +
                              "\" is damaged: its 64 bytes hold no AppleDouble header, or entries that lie outside "
                              "them or overlap; it was neither read nor changed.";
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{refusal,
                                                        "This will overwrite existing 'stri'-resources with ID=1000 "
                                                        "without any warning! You can cancel in the next dialog.",
                                                        refusal}));
  EXPECT_EQ(readFile(dir.file("._exe")), damaged);
  EXPECT_EQ(list()->rowCount(), 0);
}

TEST_F(StriEditor, GameVersionsByTheirCounts) {
  load(game(striData(std::vector<std::string>(925, "s"))));
  EXPECT_EQ(list()->rowCount(), 925);
  EXPECT_EQ(label("StaticTextReport"), "925 entries found.");
  EXPECT_EQ(label("StaticTextComment"), "(fits to CC2 v2.0b)");
  load(game(striData(std::vector<std::string>(924, "s"))));
  EXPECT_EQ(label("StaticTextComment"), "(fits to CC2 v1.0 and Demo)");
}

// The text export makes its output as any other: memory refused at any moment of it, with its folder
// made read-only right then, the temporary file it cannot remove is named in the run's message with no
// step of the export's own to ask for it.
TEST_F(StriEditor, AnExportStoppedByWantOfMemoryNamesTheTemporaryFileItLeaves) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string folder = dir.file("texts");
  bool came = true;
  int64_t nth = 1;
  for (; came && nth < 5000; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " refused");
    dialogs.messages.clear();
    std::filesystem::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    dialogs.answer(folder + "/strings.txt");
    {
      test::WithoutRootRights unprivileged;
      if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
      auto* exportButton = button("PushButtonExport");
      test::RefusedMemory memory(nth, [&] { chmod(folder.c_str(), 0555); });
      exportButton->push();
      came = memory.refused();
      chmod(folder.c_str(), 0777);
    }
    std::string said;
    for (const std::string& message : dialogs.messages) said += message + "\n";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string p = entry.path().string();
      if (entry.path().filename().string().starts_with(".wendrake-")) {
        EXPECT_NE(said.find("\"" + p + "\""), std::string::npos) << p << " is in no message: " << said;
      }
    }
  }
  EXPECT_GT(nth, 3);
}

TEST_F(StriEditor, ExportWritesTheRowsAsCRLines) {
  dialogs.answer(dir.file("before load.txt"));
  button("PushButtonExport")->push();
  EXPECT_EQ(readFile(dir.file("before load.txt")), "\r'stri'-resource-ID=1000\rstri, 0 entries\r");
  const FileRequest& r = dialogs.requests.at(0).request;
  EXPECT_EQ(r.title, "Enter Filename for Text Exporting");
  EXPECT_EQ(r.prompt, "enter filename for a text file to store the entries.");
  EXPECT_EQ(r.actionCaption, "Save");
  EXPECT_EQ(r.suggestedName, "");

  const std::string path = game(striData({"one", "two\rlines"}));
  load(path);
  dialogs.answer(dir.file("strings.txt"));
  button("PushButtonExport")->push();
  EXPECT_EQ(dialogs.requests.back().request.folder, dir.path());
  EXPECT_EQ(readFile(dir.file("strings.txt")),
            "File: " + path + "\r'stri'-resource-ID=1000\rstri, 2 entries\rone\rtwo\rlines\r");
  MacInfo info = readMacInfo(dir.file("strings.txt"));
  if (!info.type.empty()) {
    EXPECT_EQ(info.type, "TEXT");
    EXPECT_EQ(info.creator, "ttxt");
  }
  // A sidecar beside it from a Mac takes the text's type and the editor's creator in the text's one
  // finish, which says whatever that sidecar's rewrite left.
  writeFile(dir.file("._strings.txt"), test::appleDouble({{9, test::finderInfo("OLDT", "OLDC")}}));
  dialogs.answer(dir.file("strings.txt"));
  button("PushButtonExport")->push();
  const auto sidecar = appledouble::readSidecar(dir.file("strings.txt"));
  ASSERT_TRUE(sidecar);
  EXPECT_EQ(sidecar->entry(9).substr(0, 8), "TEXTttxt");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{});
  dialogs.answer(dir.file("no such folder/x.txt"));
  button("PushButtonExport")->push();
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"output file could not be created. \"" +
                                                       dir.file("no such folder/x.txt") +
                                                       "\": its folder does not exist."});
}

}  // namespace
}  // namespace wendrake
