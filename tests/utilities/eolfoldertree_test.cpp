#include "utilities/eolfoldertree.h"

#include <grp.h>
#include <linux/fs.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "common/enginesteps.h"
#include "support/systemcallhooks.h"
#include "support/testfiles.h"
#include "utilities/eolconvert.h"
#include "utilities/eolfixtures.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using test::writeTree;

// A game's DATA folder (named in mixed case) with files each rule takes and files it must leave.
class FolderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    writeTree(dir.path(),
              {"Data/readme",
               "Data/BASE/BatNames", "Data/BASE/Elements", "Data/BASE/Elements.bak", "Data/BASE/Other",
               "Data/BASE/SolActn", "Data/BASE/Soldiers", "Data/BASE/TeamDesc", "Data/BASE/Teams",
               "Data/BASE/USNames", "Data/BASE/Vehicles", "Data/BASE/Weapons", "Data/BASE/sub/Soldiers",
               "Data/BATTLES/Scenario", "Data/BATTLES/Scenario.txt", "Data/BATTLES/B01/AlOOB",
               "Data/BATTLES/B01/Notes", "Data/BATTLES/B01/Extra/Script", "Data/BATTLES/Brief/AlOOB",
               "Data/BATTLES/Brief/Albr1",
               "Data/BRIEF/AXBR02", "Data/BRIEF/Albr01", "Data/BRIEF/Other", "Data/BRIEF/sub/Albr03",
               "Data/CAMPAIGN/Grand", "Data/CAMPAIGN/Other", "Data/CAMPAIGN/Sector", "Data/CAMPAIGN/XXXOOB",
               "Data/CAMPAIGN/XXXREQ", "Data/CAMPAIGN/C01/Grand", "Data/CAMPAIGN/Brief/Albr1",
               "Data/CAMPAIGN/Brief/Sector", "Data/CAMPAIGN/Ops/Ops", "Data/CAMPAIGN/Ops/Sector",
               "Data/MAPS/MAP", "Data/MAPS/Map101", "Data/MAPS/Map101.LOS", "Data/MAPS/Other",
               "Data/MAPS/sub/Map102",
               "Data/OPS/AlReq", "Data/OPS/Ops", "Data/OPS/Other", "Data/OPS/O01/AxOOB",
               "Data/Other/Scenario", "Data/Other/BASE/Teams"},
              "x\r");
  }

  // The files listed by a walk from `start`, relative to the tree, each also checked converted.
  std::vector<std::string> walk(const std::string& start, const EolFileChoice& choice) {
    ScriptedContext ctx;
    FileItem folder(dir.file(start));
    ScanFolder(ctx, "", &folder, 3, choice);
    std::vector<std::string> listed;
    for (const auto& row : ctx.lists[kListFilesDone].rows) {
      EXPECT_EQ(row, (std::vector<std::string>{"ok", "ok", row[2]}));
      EXPECT_EQ(readFile(row[2]), "x\r\n") << row[2];
      listed.push_back(row[2].substr(dir.path().size() + 1));
    }
    return listed;
  }

  TempDir dir;
};

TEST_F(FolderTree, FolderRulesAndCheckBoxes) {
  const std::vector<std::string> base = {"Data/BASE/BatNames", "Data/BASE/Elements", "Data/BASE/SolActn",
                                         "Data/BASE/Soldiers", "Data/BASE/TeamDesc", "Data/BASE/Teams",
                                         "Data/BASE/USNames", "Data/BASE/Vehicles", "Data/BASE/Weapons"};
  // A folder Brief inside BATTLES is a battle's folder; inside CAMPAIGN it is a briefing folder, and
  // a folder Ops there a campaign's.
  const std::vector<std::string> battles = {"Data/BATTLES/B01/AlOOB", "Data/BATTLES/Brief/AlOOB",
                                            "Data/BATTLES/Scenario"};
  const std::vector<std::string> brief = {"Data/BRIEF/AXBR02", "Data/BRIEF/Albr01"};
  const std::vector<std::string> campaign = {"Data/CAMPAIGN/Brief/Albr1", "Data/CAMPAIGN/C01/Grand",
                                             "Data/CAMPAIGN/Grand",       "Data/CAMPAIGN/Ops/Sector",
                                             "Data/CAMPAIGN/Sector",      "Data/CAMPAIGN/XXXOOB",
                                             "Data/CAMPAIGN/XXXREQ"};
  const std::vector<std::string> maps = {"Data/MAPS/MAP", "Data/MAPS/Map101"};
  const std::vector<std::string> ops = {"Data/OPS/AlReq", "Data/OPS/O01/AxOOB", "Data/OPS/Ops"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };

  EolFileChoice defaults;
  EXPECT_EQ(walk("Data", defaults), join({base, battles, brief, campaign, ops}));

  EolFileChoice withMaps;
  withMaps.maps = true;
  withMaps.battles = false;
  withMaps.campaign = false;
  // Campaign's Brief folder still follows the briefing rule while the campaign box is off.
  EXPECT_EQ(walk("Data", withMaps), join({base, brief, {"Data/CAMPAIGN/Brief/Albr1"}, maps, ops}));

  EolFileChoice noSoldiers;
  noSoldiers.baseSol = false;
  noSoldiers.battles = noSoldiers.briefing = noSoldiers.campaign = noSoldiers.ops = false;
  EXPECT_EQ(walk("Data", noSoldiers),
            (std::vector<std::string>{"Data/BASE/BatNames", "Data/BASE/TeamDesc", "Data/BASE/Teams",
                                      "Data/BASE/USNames", "Data/BASE/Vehicles", "Data/BASE/Weapons"}));
}

TEST_F(FolderTree, FoldersOutsideTheRulesYieldNothing) {
  EolFileChoice choice;
  choice.maps = true;
  // The game's top folder, and a battle's folder chosen by itself (no parent name to go by).
  EXPECT_TRUE(walk("", choice).empty());
  EXPECT_TRUE(walk("Data/BATTLES/B01", choice).empty());
  EXPECT_TRUE(walk("Data/Other", choice).empty());
  // Chosen by itself, BATTLES is walked like inside DATA.
  EXPECT_EQ(walk("Data/BATTLES", choice), (std::vector<std::string>{"Data/BATTLES/B01/AlOOB",
                                                                    "Data/BATTLES/Brief/AlOOB",
                                                                    "Data/BATTLES/Scenario"}));
}

TEST_F(FolderTree, AllFilesModeTakesEveryFileDepthFirst) {
  EolFileChoice all;
  all.scanOnlyNames = false;
  const auto listed = walk("Data/CAMPAIGN", all);
  EXPECT_EQ(listed, (std::vector<std::string>{"Data/CAMPAIGN/Brief/Albr1", "Data/CAMPAIGN/Brief/Sector",
                                              "Data/CAMPAIGN/C01/Grand", "Data/CAMPAIGN/Grand",
                                              "Data/CAMPAIGN/Ops/Ops", "Data/CAMPAIGN/Ops/Sector",
                                              "Data/CAMPAIGN/Other", "Data/CAMPAIGN/Sector",
                                              "Data/CAMPAIGN/XXXOOB", "Data/CAMPAIGN/XXXREQ"}));
  EXPECT_EQ(walk("Data", all).size(), 45u);
}

TEST_F(FolderTree, LinksAreNeverFollowed) {
  // A link back to the top would make the walk endless; a link to a file outside the tree must not
  // change that file.
  TempDir outside;
  test::writeFile(outside.file("USNames"), "x\r");
  ASSERT_EQ(symlink(dir.path().c_str(), dir.file("Data/BASE/loop").c_str()), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), dir.file("Data/Other/loop").c_str()), 0);
  ASSERT_EQ(symlink(outside.file("USNames").c_str(), dir.file("Data/BASE/LinkNames").c_str()), 0);
  EolFileChoice all;
  all.scanOnlyNames = false;
  EXPECT_EQ(walk("Data", all).size(), 45u);
  EXPECT_EQ(walk("Data", EolFileChoice()).size(), 24u);
  EXPECT_EQ(readFile(outside.file("USNames")), "x\r");
}

TEST_F(FolderTree, ItemsThatCannotBeWrittenGetNoRow) {
  // Everything writable to an unprivileged user, except one selected file and one battle folder. The
  // folder holds a writable file, which could not be rewritten there, and a writable folder: neither
  // is reached, as the walk does not enter the folder.
  for (const char* folder :
       {"", "Data", "Data/BATTLES", "Data/BATTLES/B01", "Data/BATTLES/B01/Extra", "Data/BATTLES/Brief"})
    ASSERT_EQ(chmod(dir.file(folder).c_str(), 0777), 0);
  for (const char* file : {"Data/BATTLES/Scenario.txt", "Data/BATTLES/Brief/AlOOB", "Data/BATTLES/Brief/Albr1",
                           "Data/BATTLES/B01/AlOOB", "Data/BATTLES/B01/Extra/Script"})
    ASSERT_EQ(chmod(dir.file(file).c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.file("Data/BATTLES/Scenario").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.file("Data/BATTLES/B01").c_str(), 0555), 0);
  std::vector<std::string> selective, all;
  {
    test::WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    selective = walk("Data/BATTLES", EolFileChoice());
    EolFileChoice everything;
    everything.scanOnlyNames = false;
    all = walk("Data/BATTLES", everything);
  }
  EXPECT_EQ(selective, std::vector<std::string>{"Data/BATTLES/Brief/AlOOB"});
  EXPECT_EQ(all, (std::vector<std::string>{"Data/BATTLES/Brief/AlOOB", "Data/BATTLES/Brief/Albr1",
                                           "Data/BATTLES/Scenario.txt"}));
  for (const char* untouched : {"Data/BATTLES/Scenario", "Data/BATTLES/B01/AlOOB", "Data/BATTLES/B01/Extra/Script"})
    EXPECT_EQ(readFile(dir.file(untouched)), "x\r") << untouched;
}

// An item the walk listed and finds gone when it reaches it is never passed over in silence: a file the
// choice takes gets its row, "err" under R, and the closing message names it (where its folder was moved,
// where it stands now), as it does a folder the walk would have entered. Each is made while Teams takes its
// new text.
TEST_F(FolderTree, ItemsGoneBeforeTheWalkReachedThemAreSaid) {
  struct Case {
    const char* what;
    // Made while Teams is written (as its temporary file is created), or else as it takes its new text.
    bool whileWritten;
    std::function<void()> act;
    std::vector<std::vector<std::string>> goneRows;
    std::string teamsRow;  // where Teams's row names it
    std::string message;
  };
  const std::string base = dir.file("Data/BASE"), moved = dir.file("Data/BASE2");
  const Case cases[] = {
      {"the folder moved", false,
       [&] { ASSERT_EQ(std::rename(base.c_str(), moved.c_str()), 0); },
       {{"err", "", moved + "/USNames"}, {"err", "", moved + "/Vehicles"}, {"err", "", moved + "/Weapons"}},
       moved + "/Teams",
       "The walk had not reached the files \"" + moved + "/USNames\", \"" + moved + "/Vehicles\" and \"" + moved +
           "/Weapons\" when their folder was moved, so they were not converted."},
      // The words of the first file of the folder, BatNames, say the move: it is not said again.
      {"the folder moved while its first file was written", true,
       [&] { ASSERT_EQ(std::rename(base.c_str(), moved.c_str()), 0); },
       {{"err", "", moved + "/Elements"}, {"err", "", moved + "/SolActn"}, {"err", "", moved + "/Soldiers"},
        {"err", "", moved + "/TeamDesc"}, {"err", "", moved + "/Teams"}, {"err", "", moved + "/USNames"},
        {"err", "", moved + "/Vehicles"}, {"err", "", moved + "/Weapons"}},
       moved + "/Teams",
       "could not convert \"" + base + "/BatNames\": its folder \"" + base + "\" was moved to \"" + moved +
           "\" while the run wrote it. The existing file \"" + moved + "/BatNames\" was kept unchanged. The walk had "
           "not reached the files \"" + moved + "/Elements\", \"" + moved + "/SolActn\", \"" + moved + "/Soldiers\", \"" +
           moved + "/TeamDesc\", \"" + moved + "/Teams\", \"" + moved + "/USNames\", \"" + moved + "/Vehicles\" and \"" +
           moved + "/Weapons\", so they were not converted."},
      {"the folder removed", false,
       [&] { std::filesystem::remove_all(base); },
       {{"err", "", base + "/USNames"}, {"err", "", base + "/Vehicles"}, {"err", "", base + "/Weapons"}},
       base + "/Teams",
       "The walk had not reached the files \"" + base + "/USNames\", \"" + base + "/Vehicles\" and \"" + base +
           "/Weapons\" when their folder was moved or removed during the run, so they were not converted."},
      {"a file and a folder removed", false,
       [&] {
         std::filesystem::remove(base + "/Vehicles");
         std::filesystem::remove_all(dir.file("Data/BATTLES"));
       },
       {{"err", "", base + "/Vehicles"}},
       base + "/Teams",
       "The file \"" + base + "/Vehicles\" was moved or removed during the run before the walk reached it, so it "
       "was not converted. The folder \"" + dir.file("Data/BATTLES") + "\" was moved or removed during the run "
       "before the walk reached it, so nothing in it was converted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    SetUp();
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    bool done = false;
    {
      const auto at = [&](bool whileWritten, const std::string& path) {
        const bool now = whileWritten ? path.starts_with(base + "/.wendrake-") : path == base + "/Teams";
        if (done || c.whileWritten != whileWritten || !now) return;
        done = true;
        c.act();
      };
      const test::SystemCallHooks hooks([&](const std::string& path) { at(false, path); },
                                        [&](const std::string& path) { at(true, path); });
      dialogs.answer(dir.file("Data"));
      AskForThisFolder(ctx, 3, EolFileChoice());
    }
    ASSERT_TRUE(done);
    std::vector<std::vector<std::string>> goneRows;
    std::string teamsRow;
    for (const auto& row : ctx.lists[kListFilesDone].rows) {
      if (row[0] == "err") goneRows.push_back(row);
      if (row[2].ends_with("/Teams") && row[2].find("/Other/") == std::string::npos) teamsRow = row[2];
    }
    EXPECT_EQ(goneRows, c.goneRows);
    EXPECT_EQ(teamsRow, c.teamsRow);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
  }
}

// A folder marked immutable or append-only takes the new text of none of its files (in an append-only one
// each would leave its temporary file behind): the run says so, as marked, before it writes anything, and
// the list keeps its rows.
TEST(AskForThisFolder, AMarkedFolderIsRefusedAsMarked) {
  TempDir dir;
  writeTree(dir.path(), {"OPS/Ops"}, "a\r\n");
  struct Case {
    int flag;
    FileProblem problem;
  };
  for (const Case& c : {Case{FS_IMMUTABLE_FL, FileProblem::FolderImmutable},
                        Case{FS_APPEND_FL, FileProblem::FolderAppendOnly}}) {
    SCOPED_TRACE(c.flag);
    if (!test::setFileFlags(dir.file("OPS"), c.flag)) GTEST_SKIP() << "the folder cannot be marked here";
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    ctx.addRow(kListFilesDone, "earlier");
    dialogs.answer(dir.file("OPS"));
    AskForThisFolder(ctx, 2, EolFileChoice());
    test::setFileFlags(dir.file("OPS"), 0);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotWriteIntoMessage(FileItem(dir.file("OPS")), c.problem)});
    EXPECT_EQ(ctx.rowCount(kListFilesDone), 1);
    EXPECT_EQ(FileItem(dir.file("OPS")).count(), 1);
    EXPECT_EQ(readFile(dir.file("OPS/Ops")), "a\r\n");
  }
}

TEST(AskForThisFolder, EmptiesTheListAndWalksTheChosenFolder) {
  TempDir dir;
  writeTree(dir.path(), {"OPS/Ops", "OPS/Other"}, "a\r\n");
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  ctx.addRow(kListFilesDone, "earlier");
  // Cancelled, or a file instead of a folder: the list stays.
  dialogs.cancel();
  dialogs.answer(dir.file("OPS/Ops"));
  AskForThisFolder(ctx, 2, EolFileChoice());
  AskForThisFolder(ctx, 2, EolFileChoice());
  EXPECT_EQ(ctx.rowCount(kListFilesDone), 1);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Folder);
  EXPECT_EQ(dialogs.requests[0].request.title, "Search a folder to change it's contents");
  EXPECT_EQ(dialogs.requests[0].request.prompt, "select a CC2 folder to convert it's text files.");
  EXPECT_EQ(dialogs.requests[0].request.actionCaption, "Select");

  dialogs.answer(dir.file("OPS"));
  AskForThisFolder(ctx, 2, EolFileChoice());
  EXPECT_EQ(ctx.lists[kListFilesDone].rows,
            (std::vector<std::vector<std::string>>{{"ok", "ok", dir.file("OPS/Ops")}}));
  EXPECT_EQ(readFile(dir.file("OPS/Ops")), "a\r");
  EXPECT_EQ(readFile(dir.file("OPS/Other")), "a\r\n");
  EXPECT_TRUE(dialogs.messages.empty());
}

// A run that converts nothing says so, naming the folder and, when it went by names, the folders it
// looks in: the game's own folder is the likeliest choice, and holds its files one level down.
TEST(AskForThisFolder, SaysWhenItFoundNothingToConvert) {
  TempDir dir;
  writeTree(dir.path(), {"CC2/DATA/OPS/Ops", "Empty/.keep"}, "a\r\n");
  ASSERT_EQ(std::remove(dir.file("Empty/.keep").c_str()), 0);
  EolFileChoice all;
  all.scanOnlyNames = false;
  struct Case {
    const char* folder;
    EolFileChoice choice;
    std::string message;  // empty: none
  };
  const Case cases[] = {
      {"CC2", EolFileChoice(),
       "No file to convert was found in \"" + dir.file("CC2") +
           "\". The files of the chosen kinds are looked for in folders named DATA, BASE, BATTLES, BRIEF, "
           "CAMPAIGN, OPS or MAPS: choose the game's DATA folder, or one of these."},
      {"CC2/DATA", EolFileChoice(), ""},
      {"Empty", all,
       "No file to convert was found in \"" + dir.file("Empty") + "\": it holds no file that can be read and written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    dialogs.answer(dir.file(c.folder));
    AskForThisFolder(ctx, 3, c.choice);
    EXPECT_EQ(dialogs.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(ctx.rowCount(kListFilesDone), c.message.empty() ? 1 : 0);
  }
}

// A file whose folder's flush the disk refuses holds its converted text, but its name may not have
// reached the disk: its row shows "err" under W, and one message after the walk names it, and every
// other such file, with the reason and what a restart may show. The other files are converted as ever.
TEST(AskForThisFolder, NamesTheFilesWhoseFoldersCouldNotBeFlushed) {
  TempDir dir;
  const std::vector<std::string> files = {"DATA/BASE/Teams", "DATA/BASE/Weapons", "DATA/BRIEF/Albr01", "DATA/OPS/AlReq",
                                          "DATA/OPS/Ops"};
  auto q = [&](const char* file) { return "\"" + dir.file(file) + "\""; };
  const std::string restart = "so after a restart ";
  const std::string one = "; a temporary file beside it, named \".wendrake-\" or \".wendrake-swap-\" and six letters, "
                          "may then hold it whole.";
  const std::string several = "; temporary files beside them, named \".wendrake-\" or \".wendrake-swap-\" and six "
                              "letters, may then hold them whole, each under a name of its own.";
  struct Case {
    const char* what;
    std::map<std::string, int> refused;  // the folders whose flush fails, with the error
    std::string said;
    // Whether those folders cannot be flushed by themselves, so their file system is, and that fails.
    bool throughFileSystem = false;
  };
  const Case cases[] = {
      {"one file", {{"DATA/BRIEF", EIO}},
       // The single file's message.
       "could not convert " + q("DATA/BRIEF/Albr01") + " for sure. The name of the file " + q("DATA/BRIEF/Albr01") +
           " may not have reached the disk: its folder could not be flushed (the disk reported an input/output "
           "error), " + restart + "the file may be missing, or the file that stood there before may stand there "
           "again" + one},
      {"the files of one folder", {{"DATA/OPS", EIO}},
       "could not convert 2 files for sure. The names of the files " + q("DATA/OPS/AlReq") + " and " +
           q("DATA/OPS/Ops") +
           " may not have reached the disk: their folder could not be flushed (the disk reported an input/output "
           "error), " + restart + "they may be missing, or the files that stood there before may stand there "
           "again" + several},
      {"the files of several folders, for two reasons", {{"DATA/BASE", EIO}, {"DATA/BRIEF", ENOSPC}, {"DATA/OPS", EIO}},
       "could not convert 5 files for sure. The names of the files " + q("DATA/BASE/Teams") + ", " +
           q("DATA/BASE/Weapons") + ", " + q("DATA/OPS/AlReq") + " and " + q("DATA/OPS/Ops") +
           " may not have reached the disk: their folders could not be flushed (the disk reported an input/output "
           "error), " + restart + "they may be missing, or the files that stood there before may stand there "
           "again" + several + " The name of the file " + q("DATA/BRIEF/Albr01") +
           " may not have reached the disk: its folder could not be flushed (the disk is full), " + restart +
           "the file may be missing, or the file that stood there before may stand there again" + one},
      // The folders of the test lie on one file system.
      {"the files of several folders, neither these nor their file system flushed",
       {{"DATA/BASE", EIO}, {"DATA/OPS", EIO}},
       "could not convert 4 files for sure. The names of the files " + q("DATA/BASE/Teams") + ", " +
           q("DATA/BASE/Weapons") + ", " + q("DATA/OPS/AlReq") + " and " + q("DATA/OPS/Ops") +
           " may not have reached the disk: neither their folders nor their file system could be flushed (the disk "
           "reported an input/output error), " + restart + "they may be missing, or the files that stood there "
           "before may stand there again" + several,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& file : files) writeTree(dir.path(), {file}, "a\r\n");
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    dialogs.answer(dir.file("DATA"));
    {
      const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
          .refusing = [&](const std::string& call, const std::string& at) {
            for (const auto& [folder, error] : c.refused) {
              if (call == "fsync" && at == dir.file(folder)) return c.throughFileSystem ? EINVAL : error;
              if (call == "syncfs" && c.throughFileSystem && FileItem(at).parent().absolutePath() == dir.file(folder))
                return error;
            }
            return 0;
          }});
      AskForThisFolder(ctx, 2, EolFileChoice());
    }
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.said});
    std::vector<std::vector<std::string>> rows;
    for (const std::string& file : files) {
      const bool unsure = c.refused.count(file.substr(0, file.rfind('/'))) > 0;
      rows.push_back({"ok", unsure ? "err" : "ok", dir.file(file)});
      // Each holds its converted text, unsure or not.
      EXPECT_EQ(readFile(dir.file(file)), "a\r") << file;
    }
    EXPECT_EQ(ctx.lists[kListFilesDone].rows, rows);
  }
}

// Another user's file in a shared folder is converted by writing its new text over it in place, its
// whole new text first kept in a temporary file beside it. Where the copy stops part way, or another
// program saves its own file under the name meanwhile, the row shows "err" under W; where the file is
// made read-only during the copy, too late to keep it, "ok", as where its folder is made read-only
// during the copy, which keeps the temporary file. Each is named after the walk with the temporary
// file beside it and what it holds; a file converted as ever beside it is not.
TEST(AskForThisFolder, NamesEachTemporaryFileTheRunLeftBesideAFileWithWhatItHolds) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  writeTree(dir.path(), {"DATA/OPS/AlReq", "DATA/OPS/Ops"}, "a\r");
  ASSERT_EQ(chmod(dir.file("DATA/OPS").c_str(), 0777), 0);
  const std::string ops = dir.file("DATA/OPS/Ops");
  const std::string alReq = dir.file("DATA/OPS/AlReq");
  // Longer than one piece of the copy (1 MiB), so that its second write comes part way.
  std::string oldText, newText;
  for (int i = 0; i < 250000; ++i) {
    oldText += "line\r";
    newText += "line\r\n";
  }
  const gid_t users[] = {100};
  ASSERT_EQ(setgroups(1, users), 0);
  enum class Act { WriteFails, WriteFailsAfterAnUnsureName, SavedOver, MadeReadOnly, FolderMadeReadOnly };
  struct Case {
    const char* what;
    Act act;  // at the copy's second write
    const char* written;
    // The closing message, with "%" for the file, "#" for the other file and "@" for the temporary file
    // beside the first.
    std::string said;
  };
  const Case cases[] = {
      {"a write error part way", Act::WriteFails, "err",
       "could not convert \"%\": the disk reported an input/output error. The file was written over in part; the "
       "whole result is in \"@\"."},
      // Each sentence of the closing message begins as one, the single file's own lead among them.
      {"a write error part way, after another file's name may not have reached the disk",
       Act::WriteFailsAfterAnUnsureName, "err",
       "could not convert \"#\" for sure. The name of the file \"#\" may not have reached the disk: its folder "
       "could not be flushed (the disk reported an input/output error), so after a restart the file may be missing, "
       "or the file that stood there before may stand there again; a temporary file beside it, named \".wendrake-\" "
       "or \".wendrake-swap-\" and six letters, may then hold it whole. Could not convert \"%\": the disk reported an "
       "input/output error. The file was written over in part; the whole result is in \"@\"."},
      {"another program's file saved under the name", Act::SavedOver, "err",
       "could not convert \"%\": Another program put a new file \"%\" under the name while the result was written "
       "over the old one in place; the new file was kept, and the whole result is in \"@\"."},
      {"made read-only during the copy", Act::MadeReadOnly, "ok",
       "The file \"%\" was made read-only while the result was written over it in place, too late to keep it: it "
       "now holds the result, and a copy of the whole result is in \"@\"."},
      {"its folder made read-only during the copy", Act::FolderMadeReadOnly, "ok",
       "The temporary file \"@\" could not be removed (its folder \"&\" may not be written: permission denied) and "
       "can be deleted: it holds a copy of the result written to \"%\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(ops, oldText);
    ASSERT_EQ(chown(ops.c_str(), 1234, 100), 0);
    ASSERT_EQ(chmod(ops.c_str(), 0664), 0);
    writeFile(alReq, "a\r");
    ASSERT_EQ(chmod(alReq.c_str(), 0666), 0);
    // The user's own file takes its new text by an exchange, whose name the folder's flush carries.
    if (c.act == Act::WriteFailsAfterAnUnsureName) {
      ASSERT_EQ(chown(alReq.c_str(), 65534, 65534), 0);
    }
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    dialogs.answer(dir.file("DATA/OPS"));
    {
      test::WithoutRootRights unprivileged;
      if (!unprivileged.ok()) {
        setgroups(0, nullptr);
        GTEST_SKIP() << "cannot give up root's rights";
      }
      int writes = 0;
      int folderFlushes = 0;
      const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
          .writing = [&](const std::string& path) {
        if (path != ops || ++writes != 2) return 0;
        switch (c.act) {
          case Act::WriteFails:
          case Act::WriteFailsAfterAnUnsureName:
            return EIO;
          case Act::SavedOver:
            writeFile(ops + ".new", "their text\r\n");
            EXPECT_EQ(rename((ops + ".new").c_str(), ops.c_str()), 0);
            break;
          case Act::MadeReadOnly:
            if (seteuid(0) != 0) std::abort();
            EXPECT_EQ(chmod(ops.c_str(), 0444), 0);
            if (seteuid(65534) != 0) std::abort();
            break;
          case Act::FolderMadeReadOnly:
            if (seteuid(0) != 0) std::abort();
            EXPECT_EQ(chmod(dir.file("DATA/OPS").c_str(), 0555), 0);
            if (seteuid(65534) != 0) std::abort();
            break;
        }
        return 0;
      },
          // The flush of the folder after the other file took its name, before this file's copy.
          .refusing = [&](const std::string& call, const std::string& path) {
            return c.act == Act::WriteFailsAfterAnUnsureName && call == "fsync" && path == dir.file("DATA/OPS") &&
                           ++folderFlushes == 1
                       ? EIO
                       : 0;
          }});
      AskForThisFolder(ctx, 3, EolFileChoice());
    }
    ASSERT_EQ(chmod(dir.file("DATA/OPS").c_str(), 0777), 0);
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("DATA/OPS")))
      if (entry.path().filename().string().starts_with(".wendrake-result-")) beside.push_back(entry.path().string());
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(readFile(beside[0]), newText);
    std::string said = c.said;
    for (size_t at; (at = said.find('%')) != std::string::npos;) said.replace(at, 1, ops);
    for (size_t at; (at = said.find('#')) != std::string::npos;) said.replace(at, 1, alReq);
    said.replace(said.find('@'), 1, beside[0]);
    if (const size_t at = said.find('&'); at != std::string::npos) said.replace(at, 1, dir.file("DATA/OPS"));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{said});
    const bool unsure = c.act == Act::WriteFailsAfterAnUnsureName;
    EXPECT_EQ(ctx.lists[kListFilesDone].rows,
              (std::vector<std::vector<std::string>>{{"ok", unsure ? "err" : "ok", alReq}, {"ok", c.written, ops}}));
    EXPECT_EQ(readFile(alReq), "a\r\n");
    switch (c.act) {
      case Act::WriteFails:
      case Act::WriteFailsAfterAnUnsureName:
        // Its first piece new, the rest of its old length old (and any room the copy took, zeros).
        EXPECT_EQ(readFile(ops).substr(0, oldText.size()), newText.substr(0, 1 << 20) + oldText.substr(1 << 20));
        break;
      case Act::SavedOver:
        EXPECT_EQ(readFile(ops), "their text\r\n");
        break;
      case Act::MadeReadOnly:
      case Act::FolderMadeReadOnly:
        EXPECT_EQ(readFile(ops), newText);
        break;
    }
    std::filesystem::remove(beside[0]);
  }
  setgroups(0, nullptr);
}

}  // namespace
}  // namespace wendrake
