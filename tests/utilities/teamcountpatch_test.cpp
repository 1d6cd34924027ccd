// The team-count patch windows for the Mac and the PC executable, driven by their controls.
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "platform/macres/appledouble.h"
#include "support/macfixtures.h"
#include "support/shellfixture.h"
#include "support/testfiles.h"
#include "support/systemcallhooks.h"
#include "support/withoutrootrights.h"
#include "utilities/windowexepatch.h"
#include "utilities/windowpcpatch.h"

namespace wendrake {
namespace {

using test::readFile;
using test::writeFile;

struct Target {
  const char* name;
  bool mac;
  const char* title;
  const char* openTitle;
  const char* openPrompt;
  int64_t defaultOffset;
  std::string defaultBytes;
  int64_t offsetOfRow2;
  const char* heading;
};

const Target kTargets[] = {
    {"Mac", true, "Patching the executable file", "Select ZIVO File for Patching",
     "select a executable file named 'A Bridge Too Far' for patching the object code.", 261378, "\x03\x26", 260342,
     "Close Combat 2 executable-file\rpatching (Mac-version)"},
    {"PC", false, "Patching the file CC2.exe", "Select CC2.exe File for Patching",
     "select a executable file named 'CC2.exe' for patching the object code.", 395623, "\x26\x03", 393911,
     "CC2.exe\rpatching (PC-version)"},
};

class TeamCountPatch : public test::ShellTest {
 protected:
  ui::Window* open(const Target& t) {
    if (t.mac) return WindowExePatch::instance();
    return WindowPCpatch::instance();
  }
  ui::PopupMenu* list(ui::Window* w, const char* name) { return w->control<ui::PopupMenu>(name); }
  // A stand-in executable: every byte differs from its neighbours, so a misplaced write shows.
  std::string executable(int64_t length, const std::string& name = "exe") {
    std::string bytes(static_cast<size_t>(length), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    writeFile(dir.file(name), bytes);
    return bytes;
  }
  void run(ui::Window* w, const std::string& chosen, const std::string& named) {
    dialogs.answer(dir.file(chosen));
    dialogs.answer(dir.file(named));
    ASSERT_TRUE(w->control<ui::PushButton>("PushButton1")->push());
  }
  test::TempDir dir;
};

TEST_F(TeamCountPatch, WindowsOpenWithTheFactorySetting) {
  for (const auto& t : kTargets) {
    SCOPED_TRACE(t.name);
    ui::Window* w = open(t);
    EXPECT_EQ(w->title(), t.title);
    EXPECT_EQ(w->controls().size(), 8u);
    EXPECT_EQ(w->control<ui::StaticText>("StaticText1")->text(), t.heading);
    auto* versions = list(w, "PopupMenu1");
    ASSERT_EQ(versions->rowCount(), 3);
    EXPECT_EQ(versions->selectedRow(), 0);
    auto* teams = list(w, "PopupMenu2");
    ASSERT_EQ(teams->rowCount(), 81);
    EXPECT_EQ(teams->selectedRow(), 13);
    EXPECT_EQ(teams->text(), "133 - factory setting");
    EXPECT_EQ(teams->rowText(0), "120");
    EXPECT_EQ(teams->rowText(29), "149 - maximum");
    EXPECT_EQ(teams->rowText(80), "200");
    EXPECT_TRUE(w->control<ui::PushButton>("PushButton1")->isDefault());
  }
  EXPECT_EQ(list(WindowExePatch::instance(), "PopupMenu1")->rowText(1), "v1.0   (first release on CD)");
  EXPECT_EQ(list(WindowPCpatch::instance(), "PopupMenu1")->rowText(2), "first Demo of CC2");
}

TEST_F(TeamCountPatch, ReturnPatchesACopyWithTheDefaults) {
  for (const auto& t : kTargets) {
    SCOPED_TRACE(t.name);
    dialogs.requests.clear();
    const std::string original = executable(t.defaultOffset + 100, t.mac ? "A Bridge Too Far" : "CC2.exe");
    const std::string chosen = t.mac ? "A Bridge Too Far" : "CC2.exe";
    ui::Window* w = open(t);
    dialogs.answer(dir.file(chosen));
    dialogs.answer(dir.file("patched"));
    QTest::keyClick(list(w, "PopupMenu2")->widget(), Qt::Key_Return);

    ASSERT_EQ(dialogs.requests.size(), 2u);
    const FileRequest& o = dialogs.requests[0].request;
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::OpenFile);
    EXPECT_EQ(o.title, t.openTitle);
    EXPECT_EQ(o.prompt, t.openPrompt);
    EXPECT_EQ(o.actionCaption, "Select");
    EXPECT_EQ(o.filter, "special/any");
    const FileRequest& s = dialogs.requests[1].request;
    EXPECT_EQ(dialogs.requests[1].kind, DialogKind::SaveFile);
    EXPECT_EQ(s.title, "Set Name for new File");
    EXPECT_EQ(s.prompt, "enter name for the new file. Patch will not overwrite existing files!");
    EXPECT_FALSE(s.offersReplacing);  // the dialog must not offer what the patch refuses
    EXPECT_EQ(s.actionCaption, "Save");
    EXPECT_EQ(s.suggestedName, chosen + " [133 teams]");
    EXPECT_EQ(s.folder, dir.path());

    std::string expected = original;
    expected.replace(static_cast<size_t>(t.defaultOffset), 2, t.defaultBytes);
    EXPECT_EQ(readFile(dir.file("patched")), expected);
    EXPECT_EQ(readFile(dir.file(chosen)), original);
    EXPECT_TRUE(dialogs.messages.empty());
    std::remove(dir.file("patched").c_str());
  }
}

TEST_F(TeamCountPatch, EachRowWritesItsValueAtItsVersionsOffset) {
  struct Case {
    int teamRow;
    int versionRow;
    const char* suggested;
    uint16_t value;
  };
  const Case cases[] = {
      {0, 2, "exe [120 teams]", 793}, {36, 1, "exe [156 teams]", 829}, {80, 2, "exe [200 teams]", 873}};
  for (const auto& t : kTargets) {
    const std::string original = executable(400000);
    ui::Window* w = open(t);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(t.name) + " " + c.suggested);
      ASSERT_TRUE(list(w, "PopupMenu2")->choose(c.teamRow));
      ASSERT_TRUE(list(w, "PopupMenu1")->choose(c.versionRow));
      run(w, "exe", c.suggested);
      EXPECT_EQ(dialogs.requests.back().request.suggestedName, c.suggested);
      const int64_t offset = c.versionRow == 2 ? t.offsetOfRow2 : (t.mac ? 261398 : 395706);
      const std::string copy = readFile(dir.file(c.suggested));
      ASSERT_EQ(copy.size(), original.size());
      const auto hi = static_cast<char>(c.value >> 8), lo = static_cast<char>(c.value & 0xFF);
      const std::string written = t.mac ? std::string{hi, lo} : std::string{lo, hi};
      EXPECT_EQ(copy.substr(static_cast<size_t>(offset), 2), written);
      EXPECT_EQ(copy.substr(0, static_cast<size_t>(offset)), original.substr(0, static_cast<size_t>(offset)));
      EXPECT_EQ(copy.substr(static_cast<size_t>(offset) + 2), original.substr(static_cast<size_t>(offset) + 2));
      std::remove(dir.file(c.suggested).c_str());
    }
    // The run changed nothing in the window.
    EXPECT_EQ(list(w, "PopupMenu2")->selectedRow(), 80);
  }
}

TEST_F(TeamCountPatch, NeverOverwritesAndNeverLeavesAnUnpatchedCopy) {
  ui::Window* w = open(kTargets[0]);
  const std::string original = executable(261378 + 2);
  writeFile(dir.file("taken"), "keep me");
  run(w, "exe", "taken");
  EXPECT_EQ(readFile(dir.file("taken")), "keep me");
  // A sidecar under the new name without its copy is what a run stopped between its two renames left
  // (the sidecar takes its name first): the next run takes its place, so this executable without a
  // sidecar gets none.
  writeFile(dir.file("._free"), "stale");
  run(w, "exe", "free");
  EXPECT_TRUE(test::fileExists(dir.file("free")));
  EXPECT_FALSE(test::fileExists(dir.file("._free")));
  // A file whose last byte lies at the offset is patched and grows by a byte.
  const std::string edge = executable(261378 + 1, "edge");
  run(w, "edge", "edge copy");
  EXPECT_EQ(readFile(dir.file("edge copy")), edge.substr(0, 261378) + "\x03\x26");
  // A copy that cannot be made is reported.
  run(w, "exe", "no such folder/copy");
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"Sorry, cannot overwrite an existing file taken",
                                      "could not create the output file \"" + dir.file("no such folder/copy") +
                                          "\": its folder does not exist."}));
  EXPECT_EQ(readFile(dir.file("exe")), original);
}

// Where a file appears under the chosen name during the run and the folder is made read-only at that
// moment, the patch's own sentence is followed by the temporary file the finish could not remove, with
// the whole patched copy it holds.
TEST_F(TeamCountPatch, ACopyThatCannotTakeItsNameIsNamedWithTheRefusal) {
  ui::Window* w = open(kTargets[1]);
  const std::string folder = dir.file("games");
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  const std::string original = executable(395623 + 2, "games/CC2.exe");
  const std::string copy = folder + "/CC2 patched.exe";
  std::string patched = original;
  patched.replace(395623, 2, "\x26\x03");
  {
    test::WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    bool made = false;
    const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
        .stepping = [&](const std::string& call, const std::string& p) {
          if (made || call != "renameat2" || p != copy) return;
          writeFile(copy, "another program's");
          made = chmod(folder.c_str(), 0555) == 0;
        }});
    run(w, "games/CC2.exe", "games/CC2 patched.exe");
    ASSERT_TRUE(made);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".wendrake-")) left.push_back(entry.path().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(readFile(left[0]), patched);
  EXPECT_EQ(readFile(copy), "another program's");
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"Sorry, cannot overwrite an existing file CC2 patched.exe. The temporary file \"" +
                                     left[0] + "\" could not be removed (its folder \"" + folder +
                                     "\" may not be written: permission denied) and can be deleted: it holds the "
                                     "whole result for \"" + copy + "\", which was not put in place."});
}

// A file that ends before the team count of the chosen version cannot be patched: it is refused,
// by its own name, as soon as it is chosen, before a copy is named that would never be made.
TEST_F(TeamCountPatch, AnExecutableTooShortIsRefusedBeforeTheCopyIsNamed) {
  ui::Window* w = open(kTargets[1]);
  const std::pair<int64_t, std::string> cases[] = {
      {1000, "Sorry, the file \"" + dir.file("exe") +
                 "\" is too short to patch: it holds 1000 bytes, and the team "
                 "count of the chosen version lies at byte 395623. Nothing was written."},
      {395623, "Sorry, the file \"" + dir.file("exe") +
                   "\" is too short to patch: it holds 395623 bytes, and the "
                   "team count of the chosen version lies at byte 395623. Nothing was written."},
      {0, "Sorry, empty file: exe"},
  };
  for (const auto& [length, message] : cases) {
    SCOPED_TRACE(length);
    dialogs.requests.clear();
    dialogs.messages.clear();
    const std::string original = executable(length);
    dialogs.answer(dir.file("exe"));
    ASSERT_TRUE(w->control<ui::PushButton>("PushButton1")->push());
    EXPECT_EQ(dialogs.requests.size(), 1u);  // the open dialog alone
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{message});
    EXPECT_EQ(readFile(dir.file("exe")), original);
    EXPECT_EQ(FileItem(dir.path()).count(), 1);
  }
}

// An executable rewritten while the user names the copy (a fresh download over it) gives a short
// copy: it is never patched and kept, nothing stands under the new name, and the message says why.
TEST_F(TeamCountPatch, AnExecutableCutWhileTheCopyIsNamedLeavesNothing) {
  ui::Window* w = open(kTargets[1]);
  executable(400000);
  dialogs.whileOpen = [&](const DialogRecord& r) {
    if (r.kind == DialogKind::SaveFile) {
      ASSERT_EQ(truncate(dir.file("exe").c_str(), 395700), 0);
    }
  };
  run(w, "exe", "copy");
  EXPECT_FALSE(test::fileExists(dir.file("copy")));
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{endedEarlySentence(dir.file("exe"), kCutWhileRead) + " Nothing was written."});
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // no temporary file stays either

  // One that grows meanwhile is read as far as it reached when it was chosen: that much is the
  // program, and nothing calls it cut short.
  const std::string original = executable(400000);
  dialogs.messages.clear();
  dialogs.whileOpen = [&](const DialogRecord& r) {
    if (r.kind == DialogKind::SaveFile) test::writeFile(dir.file("exe"), original + "appended");
  };
  run(w, "exe", "copy");
  for (const std::string& m : dialogs.messages) EXPECT_EQ(m.find("cut short"), std::string::npos) << m;
  if (test::fileExists(dir.file("copy"))) {
    std::string expected = original;
    expected.replace(395623, 2, "\x26\x03");
    EXPECT_EQ(readFile(dir.file("copy")), expected);
  }
}

TEST_F(TeamCountPatch, TheCopyTakesTheSidecarAlong) {
  ui::Window* w = open(kTargets[0]);
  executable(300000);
  const std::string sidecar = test::appleDouble({{appledouble::kFinderInfoEntry, test::finderInfo("APPL", "ZIVO")},
                                                 {appledouble::kResourceForkEntry, test::resourceFork({})}});
  writeFile(dir.file("._exe"), sidecar);
  run(w, "exe", "copy");
  EXPECT_EQ(readFile(dir.file("._copy")), sidecar);
  EXPECT_EQ(readMacInfo(dir.file("copy")).type, "APPL");
  EXPECT_EQ(readMacInfo(dir.file("copy")).creator, "ZIVO");
  EXPECT_EQ(readFile(dir.file("._exe")), sidecar);
  // A run killed between its two renames left a lone sidecar under the name: the next run replaces it.
  writeFile(dir.file("._again"), "a killed run's sidecar");
  run(w, "exe", "again");
  EXPECT_EQ(readFile(dir.file("._again")), sidecar);
  EXPECT_TRUE(test::fileExists(dir.file("again")));
  EXPECT_TRUE(dialogs.messages.empty());

  // A sidecar longer than any AppleDouble file (a sparse file of gigabytes) is not copied byte by
  // byte: it is named and nothing is written.
  std::filesystem::resize_file(dir.file("._exe"), uint64_t{8} << 30);
  run(w, "exe", "second copy");
  EXPECT_FALSE(test::fileExists(dir.file("second copy")));
  EXPECT_FALSE(test::fileExists(dir.file("._second copy")));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"the sidecar \"" + dir.file("._exe") +
                                                       "\" is larger than an AppleDouble file can be, so it holds "
                                                       "no resource fork to copy along. Nothing was written."});
}

// The sidecar takes its name before the executable, so a run stopped between the two leaves at most
// a lone sidecar, which does nothing, never an executable without its resource fork. Where the
// executable cannot follow, the sidecar it put there goes again; one another program put there stays.
TEST_F(TeamCountPatch, TheExecutableFollowsItsSidecarOrNothingStands) {
  ui::Window* w = open(kTargets[0]);
  executable(300000);
  writeFile(dir.file("._exe"), test::appleDouble({{appledouble::kFinderInfoEntry, test::finderInfo("APPL", "ZIVO")},
                                                  {appledouble::kResourceForkEntry, test::resourceFork({})}}));
  struct Case {
    const char* appears;  // what another program puts under its name just before the run names it
    const char* message;
  };
  const Case cases[] = {
      {"copy", "could not write the output file \"%\": it is a folder, not a file. No file was written under its name."},
      {"._copy", "Sorry, cannot overwrite an existing file ._copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appears);
    dialogs.messages.clear();
    std::vector<std::string> named;
    {
      const test::SystemCallHooks hooks([&](const std::string& path) {
        named.push_back(FileItem(path).name());
        if (named.back() != c.appears) return;
        if (named.back() == "copy") {
          ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
        } else {
          writeFile(path, "theirs");
        }
      });
      run(w, "exe", "copy");
    }
    EXPECT_EQ(named.front(), "._copy");
    std::string message = c.message;
    if (const size_t at = message.find('%'); at != std::string::npos) message.replace(at, 1, dir.file(c.appears));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{message});
    if (std::string(c.appears) == "copy") {
      EXPECT_TRUE(FileItem(dir.file("copy")).isFolder());
      EXPECT_FALSE(test::fileExists(dir.file("._copy")));
      ASSERT_EQ(rmdir(dir.file("copy").c_str()), 0);
    } else {
      EXPECT_EQ(readFile(dir.file("._copy")), "theirs");
      EXPECT_FALSE(test::fileExists(dir.file("copy")));
      ASSERT_EQ(unlink(dir.file("._copy").c_str()), 0);
    }
    EXPECT_EQ(FileItem(dir.path()).count(), 1);  // no temporary file stays
  }
}

TEST_F(TeamCountPatch, CancelledChoicesEndSilentlyUnusableOnesAreNamed) {
  ui::Window* w = open(kTargets[1]);
  executable(400000);
  auto* button = w->control<ui::PushButton>("PushButton1");
  dialogs.cancel();
  button->push();
  dialogs.answer(dir.path());  // a folder
  button->push();
  dialogs.answer(dir.file("missing"));
  button->push();
  EXPECT_EQ(dialogs.requests.size(), 3u);  // no save dialog followed
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{
                                  cannotReadMessage(FileItem(dir.path()), FileProblem::Folder),
                                  cannotReadMessage(FileItem(dir.file("missing")), FileProblem::Missing)}));
  dialogs.messages.clear();
  dialogs.answer(dir.file("exe"));
  dialogs.cancel();
  button->push();
  EXPECT_EQ(dialogs.requests.size(), 5u);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.unanswered, 0);
}

}  // namespace
}  // namespace wendrake
