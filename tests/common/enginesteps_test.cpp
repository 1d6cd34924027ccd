// The steps every engine takes to reach its files: an input is read only when it is a readable
// regular file (or a link to one), an output is created only where it can be, and every refusal
// names the file and the reason.
#include "common/enginesteps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <grp.h>

#include <filesystem>
#include <cctype>
#include <functional>
#include <map>

#include "platform/io/filekinds.h"
#include "support/macfixtures.h"
#include "support/systemcallhooks.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::readFile;
using test::SystemCallHooks;
using test::TempDir;
using test::WithoutRootRights;
using test::writeFile;

class EngineSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every name below must stay reachable for the user "nobody" the unreadable cases run as.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    writeFile(dir.file("plain"), "bytes");
    ASSERT_EQ(chmod(dir.file("plain").c_str(), 0666), 0);
    writeFile(dir.file("secret"), "bytes");
    ASSERT_EQ(chmod(dir.file("secret").c_str(), 0000), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_directory(dir.file("locked"));
    ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
    std::filesystem::create_symlink(dir.file("plain"), dir.file("link"));
    std::filesystem::create_symlink(dir.file("nothing"), dir.file("dangling"));
    std::filesystem::create_symlink(dir.file("loop"), dir.file("loop"));
  }
  std::string path(const std::string& name) const { return dir.file(name); }

  TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
};

// Each kind of item chosen as an input: opened, or refused at once with its name and the reason. A
// pipe must never block: the run would hang the application for good.
TEST_F(EngineSteps, InputsAreRegularReadableFilesAndEveryRefusalIsNamed) {
  struct Case {
    const char* name;
    FileProblem problem;
  };
  const Case cases[] = {
      {"plain", FileProblem::None},           {"link", FileProblem::None},
      {"pipe", FileProblem::NotAFile},        {"folder", FileProblem::Folder},
      {"dangling", FileProblem::DanglingLink}, {"missing", FileProblem::Missing},
      {"secret", FileProblem::NoPermission},  {"loop", FileProblem::LinkLoop},
      {"plain/inside", FileProblem::PathNotFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    const FileItem item(path(c.name));
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    EXPECT_EQ(item.readProblem(), c.problem);
    EXPECT_EQ(usableInputFile(item), c.problem == FileProblem::None);
    dialogs.answer(item.absolutePath());
    EXPECT_EQ(chooseInputFile(ctx, "title", "prompt").has_value(), c.problem == FileProblem::None);
    auto in = openInputFile(ctx, item);
    EXPECT_EQ(in != nullptr, c.problem == FileProblem::None);
    if (in) {
      EXPECT_EQ(in->read(5), "bytes");
    }
    std::vector<std::string> expected;
    if (c.problem != FileProblem::None) expected.assign(2, cannotReadMessage(item, c.problem));
    EXPECT_EQ(dialogs.messages, expected);
  }
  EXPECT_EQ(cannotReadMessage(FileItem(path("pipe")), FileProblem::NotAFile),
            "cannot read \"" + path("pipe") + "\": it is a named pipe, a device or a socket, not a file.");
}

// Each kind of name chosen as an output: created and put in place, or refused with its name and the
// reason before anything is written.
TEST_F(EngineSteps, OutputsAreCreatedOnlyWhereTheyCanBeAndEveryRefusalIsNamed) {
  struct Case {
    const char* name;
    FileProblem problem;
  };
  const Case cases[] = {
      {"new", FileProblem::None},
      {"plain", FileProblem::None},
      {"missing folder/out", FileProblem::Missing},
      {"locked/out", FileProblem::FolderNotWritable},
      {"folder", FileProblem::Folder},
      {"pipe", FileProblem::NotAFile},
      {"dangling", FileProblem::DanglingLink},
      {"loop", FileProblem::LinkLoop},
      {"plain/out", FileProblem::PathNotFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    const FileItem item(path(c.name));
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    auto out = createOutput(ctx, item, "");
    ASSERT_EQ(out != nullptr, c.problem == FileProblem::None);
    if (out) {
      out->write(std::string("new bytes"));
      finishOutput(ctx, *out);
      EXPECT_EQ(readFile(item.absolutePath()), "new bytes");
      EXPECT_TRUE(dialogs.messages.empty());
    } else {
      const std::string folder = c.problem == FileProblem::FolderNotWritable ? item.parent().absolutePath() : "";
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(item, FileError(c.problem, 0, folder))});
    }
  }
  // A folder that refuses the new file is named: the file's own mode may allow writing.
  EXPECT_EQ(cannotCreateMessage(FileItem(path("locked/out")), FileError(FileProblem::FolderNotWritable, EACCES, path("locked"))),
            "could not create the output file \"" + path("locked/out") + "\": its folder \"" + path("locked") +
                "\" may not be written: permission denied.");
  EXPECT_EQ(cannotCreateMessage(FileItem(path("missing folder/out")), FileProblem::Missing),
            "could not create the output file \"" + path("missing folder/out") + "\": its folder does not exist.");
  EXPECT_EQ(cannotCreateMessage(FileItem(path("plain/out")), FileProblem::PathNotFolder),
            "could not create the output file \"" + path("plain/out") +
                "\": a part of its folder's path is a file, not a folder.");
  EXPECT_EQ(cannotCreateMessage(FileItem(path("loop")), FileProblem::LinkLoop),
            "could not create the output file \"" + path("loop") + "\": its path is a loop of links.");
  EXPECT_FALSE(fileExists(path("dangling")));
  EXPECT_EQ(FileItem(path("locked")).count(), 0);
}

// Modders link game files from their mod folders: an output written to a link replaces the file the
// link names, and the link stays.
TEST_F(EngineSteps, AnOutputThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  std::filesystem::create_directory(path("mod"));
  writeFile(path("mod/Roof107"), "old roof");
  std::filesystem::create_symlink(path("mod/Roof107"), path("folder/Roof107"));
  auto out = createOutput(ctx, FileItem(path("folder/Roof107")), "");
  ASSERT_TRUE(out);
  out->write(std::string("new roof"));
  finishOutput(ctx, *out);
  EXPECT_TRUE(std::filesystem::is_symlink(path("folder/Roof107")));
  EXPECT_EQ(readFile(path("mod/Roof107")), "new roof");
  EXPECT_EQ(FileItem(path("mod")).count(), 1);  // no temporary file stays beside the target
  EXPECT_TRUE(dialogs.messages.empty());
}

// Folders a run lists for inputs or writes its set into.
TEST_F(EngineSteps, FoldersAreCheckedForListingAndWriting) {
  ASSERT_EQ(chmod(path("folder").c_str(), 0000), 0);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  struct Case {
    const char* name;
    FileProblem list, writeInto;
  };
  const Case cases[] = {
      {"", FileProblem::None, FileProblem::None},
      {"folder", FileProblem::NoPermission, FileProblem::NoPermission},
      {"locked", FileProblem::None, FileProblem::NoPermission},
      {"missing", FileProblem::Missing, FileProblem::Missing},
      {"plain", FileProblem::NotAFolder, FileProblem::NotAFolder},
      {"dangling", FileProblem::DanglingLink, FileProblem::DanglingLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    const FileItem folder(*c.name ? path(c.name) : dir.path());
    EXPECT_EQ(acceptInputFolder(ctx, folder), c.list == FileProblem::None);
    EXPECT_EQ(acceptOutputFolder(ctx, folder), c.writeInto == FileProblem::None);
    std::vector<std::string> expected;
    if (c.list != FileProblem::None) expected.push_back(cannotListMessage(folder, c.list));
    if (c.writeInto != FileProblem::None) expected.push_back(cannotWriteIntoMessage(folder, c.writeInto));
    EXPECT_EQ(dialogs.messages, expected);
  }
}

// A degraded result (its input ended early) is written only where no file stood; an existing file,
// the input itself included, stays byte for byte, and the report says which input lacked what.
TEST_F(EngineSteps, ACutInputsResultNeverReplacesAFile) {
  const FileItem in(path("in"));
  auto fresh = createOutput(ctx, FileItem(path("fresh")), "");
  fresh->write(std::string("partial"));
  Finished f = finishOutputReport(ctx, *fresh, FileNaming::Path, {{in, "3 tile lines"}});
  EXPECT_EQ(f.outcome, OutputOutcome::Written);
  EXPECT_EQ(f.report, "input file \"" + path("in") + "\" ends early: 3 tile lines.");
  EXPECT_EQ(readFile(path("fresh")), "partial");

  auto over = createOutput(ctx, FileItem(path("plain")), "");
  over->write(std::string("partial"));
  f = finishOutputReport(ctx, *over, FileNaming::Path, {{in, "3 tile lines"}});
  EXPECT_EQ(f.outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(f.report, "input file \"" + path("in") + "\" ends early: 3 tile lines. The existing file \"" +
                          path("plain") + "\" was kept unchanged.");
  EXPECT_EQ(readFile(path("plain")), "bytes");
  EXPECT_TRUE(dialogs.messages.empty());
}

// Where a report goes decides how it names the files: a message box gives their whole paths (the
// same map name stands in every mod folder), a page's one-line status text their names alone. One
// finish, said both ways: an input the engine found cut, one another program rewrote, the file kept.
TEST_F(EngineSteps, AReportNamesFilesByPathInAMessageBoxAndByNameInAStatusText) {
  std::filesystem::create_directories(path("maps/a"));
  struct Case {
    const char* where;
    FileNaming naming;
    std::string said;
  };
  const std::string map = path("maps/a/Map101");
  const std::string roof = path("maps/a/Roof101");
  const std::string out = path("maps/out");
  const std::string rewritten =
      " changed while it was read: another program wrote it (its length or its bytes changed).";
  const Case cases[] = {
      {"a message box", FileNaming::Path,
       "input file \"" + map + "\" ends early: 3 tile lines. Input file \"" + roof + "\"" + rewritten +
           " The existing file \"" + out + "\" was kept unchanged."},
      {"a status text", FileNaming::Name,
       "input file \"Map101\" ends early: 3 tile lines. Input file \"Roof101\"" + rewritten +
           " The existing file \"out\" was kept unchanged."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    dialogs.messages.clear();
    writeFile(map, "tile lines");
    writeFile(roof, "roof bytes");
    writeFile(out, "old map");
    auto mapIn = openInputFile(ctx, FileItem(map));
    auto roofIn = openInputFile(ctx, FileItem(roof));
    auto output = createOutput(ctx, FileItem(out), "", {mapIn.get(), roofIn.get()});
    ASSERT_TRUE(output);
    output->write(std::string("new map"));
    writeFile(roof, "roof bytes, more of them");
    const std::vector<CutInput> cuts{{FileItem(map), "3 tile lines"}};
    if (c.naming == FileNaming::Path) {
      EXPECT_EQ(finishOutput(ctx, *output, cuts), OutputOutcome::KeptExisting);
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.said});
    } else {
      const Finished f = finishOutputReport(ctx, *output, c.naming, cuts);
      EXPECT_EQ(f.outcome, OutputOutcome::KeptExisting);
      EXPECT_EQ(f.report, c.said);
      EXPECT_TRUE(dialogs.messages.empty());
    }
    EXPECT_EQ(readFile(out), "old map");
  }
}

// An input another program cuts short after the run opened it degrades the result by itself: the
// engine need not have noticed, and the input is named.
TEST_F(EngineSteps, AnInputCutWhileReadKeepsTheExistingFileAndIsNamed) {
  writeFile(path("input"), std::string(100000, 'x'));
  auto in = openInputFile(ctx, FileItem(path("input")));
  ASSERT_TRUE(in);
  auto out = createOutput(ctx, FileItem(path("plain")), "", {in.get()});
  ASSERT_EQ(truncate(path("input").c_str(), 10), 0);
  std::string got = in->read(100000);
  out->write(got);
  EXPECT_EQ(got.size(), 10u);
  EXPECT_EQ(finishOutput(ctx, *out), OutputOutcome::KeptExisting);
  EXPECT_EQ(readFile(path("plain")), "bytes");
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"input file \"" + path("input") + "\" ends early: " + kCutWhileRead +
                                     ". The existing file \"" + path("plain") + "\" was kept unchanged."});
}

// What the finish says where another program changed an input or the file under the name during the
// run, or moved the output's folder: the input or file by its path, and what became of it. Two inputs
// of one name from two folders are two inputs, told apart by their paths.
TEST_F(EngineSteps, ChangesDuringTheRunAreSaidNamingTheFile) {
  auto backdate = [](const std::string& p) {
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), anHourAgo, 0), 0);
  };
  struct Case {
    const char* name;
    std::string output;
    std::function<void()> meanwhile;
    std::string said;
  };
  std::filesystem::create_directories(path("a"));
  std::filesystem::create_directories(path("b"));
  std::filesystem::create_directories(path("maps"));
  const std::string roof = path("a/Roof101");
  const Case cases[] = {
      {"an input rewritten", "plain", [&] { writeFile(path("a/Roof101"), "roof bytes, more of them"); },
       "input file \"" + roof +
           "\" changed while it was read: another program wrote it (its length or its bytes "
           "changed)." +
           keptExistingSentence(path("plain"))},
      // A change that leaves the bytes as they were is a change all the same, said as what it is.
      {"an input touched", "plain", [&] { ASSERT_EQ(utimensat(AT_FDCWD, path("a/Roof101").c_str(), nullptr, 0), 0); },
       "input file \"" + roof +
           "\" changed while it was read: its modification time moved (another program wrote it, "
           "or set its time as touch does)." +
           keptExistingSentence(path("plain"))},
      {"an input made read-only", "plain", [&] { ASSERT_EQ(chmod(path("a/Roof101").c_str(), 0444), 0); },
       "input file \"" + roof + "\" changed while it was read: only its permissions, owner or group changed." +
           keptExistingSentence(path("plain"))},
      {"an input tagged", "plain",
       [&] {
         usleep(30000);  // past the tick of the clock in which it was backdated
         ASSERT_EQ(setxattr(path("a/Roof101").c_str(), "user.tag", "red", 3, 0), 0);
       },
       "input file \"" + roof +
           "\" changed while it was read: only its change time moved (its permissions, owner, links or "
           "extended attributes were touched)." +
           keptExistingSentence(path("plain"))},
      {"an input given a new hard link", "plain",
       [&] {
         usleep(30000);
         ASSERT_EQ(link(path("a/Roof101").c_str(), path("a/hard").c_str()), 0);
       },
       "input file \"" + roof +
           "\" changed while it was read: only its change time moved (its permissions, owner, links or "
           "extended attributes were touched)." +
           keptExistingSentence(path("plain"))},
      {"an input moved away", "plain", [&] { std::filesystem::rename(path("a/Roof101"), path("a/Roof102")); },
       "input file \"" + roof +
           "\" changed while it was read: another program replaced, moved or removed the file "
           "under its name." +
           keptExistingSentence(path("plain"))},
      {"the file removed", "plain", [&] { std::filesystem::remove(path("plain")); },
       "The file \"" + path("plain") +
           "\" that stood under the name was removed during the run; the result took its name as a "
           "new file."},
      {"both inputs of one name cut", "plain",
       [&] {
         ASSERT_EQ(truncate(path("a/Roof101").c_str(), 1), 0);
         ASSERT_EQ(truncate(path("b/Roof101").c_str(), 1), 0);
       },
       endedEarlySentence(roof, std::string(kCutWhileRead) + " (its images)") + " " +
           test::raised(endedEarlySentence(path("b/Roof101"), kCutWhileRead)) + keptExistingSentence(path("plain"))},
      {"a file appeared", "new", [&] { writeFile(path("new"), "theirs"); },
       "A file \"" + path("new") + "\" appeared under the name during the run and was kept."},
      {"the file replaced", "plain",
       [&] {
         writeFile(path("other"), "theirs");
         ASSERT_EQ(rename(path("other").c_str(), path("plain").c_str()), 0);
       },
       "Another program put a new file \"" + path("plain") +
           "\" in the place of the old one during the run; it was kept."},
      // Saved where it stands, or removed and made again (which on ext4 gives it the freed number).
      {"the file rewritten", "plain", [&] { writeFile(path("plain"), "their bytes"); },
       "Another program wrote to the file \"" + path("plain") + "\" during the run; it was left as that program wrote it."},
      {"the file removed and made again", "plain",
       [&] {
         std::filesystem::remove(path("plain"));
         writeFile(path("plain"), "bytes");
       },
       "Another program put a new file \"" + path("plain") +
           "\" in the place of the old one during the run; it was kept."},
      // A folder made at the name is no file that was kept, whichever look meets it.
      {"a folder made in the file's place", "plain",
       [&] {
         std::filesystem::remove(path("plain"));
         std::filesystem::create_directory(path("plain"));
       },
       "could not write the output file \"" + path("plain") +
           "\": it is a folder, not a file. No file was written under its name. The file \"" + path("plain") +
           "\" that stood under the name was removed during the run."},
      {"the file protected", "plain", [&] { ASSERT_EQ(chmod(path("plain").c_str(), 0444), 0); },
       "The file \"" + path("plain") + "\" was made read-only during the run and was kept unchanged."},
      {"the folder moved", "maps/out", [&] { std::filesystem::rename(path("maps"), path("moved")); },
       "could not write the output file \"" + path("maps/out") + "\": its folder \"" + path("maps") +
           "\" was moved to \"" + path("moved") + "\" while the run wrote it. No file was written under its name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    std::filesystem::remove(path("a/Roof102"));
    std::filesystem::remove(path("a/hard"));
    for (const char* input : {"a/Roof101", "b/Roof101"}) {
      writeFile(path(input), "roof bytes");
      backdate(path(input));
    }
    std::filesystem::remove_all(path("plain"));
    writeFile(path("plain"), "bytes");
    ASSERT_EQ(chmod(path("plain").c_str(), 0666), 0);
    std::filesystem::remove(path("new"));
    auto first = openInputFile(ctx, FileItem(path("a/Roof101")));
    auto second = openInputFile(ctx, FileItem(path("b/Roof101")));
    auto out = createOutput(ctx, FileItem(path(c.output)), "", {first.get(), second.get()});
    ASSERT_TRUE(out);
    out->write(std::string("ours"));
    first->read(100);
    second->read(100);
    c.meanwhile();
    std::vector<CutInput> cuts;
    // The engine's own words on the first input, which its stream found cut while it was read too; the
    // second is said by its stream.
    if (std::string(c.name) == "both inputs of one name cut") cuts.push_back({FileItem(path("a/Roof101")), "its images"});
    finishOutput(ctx, *out, cuts);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.said});
  }
}

// A failure at the finish names the file, gives the system's reason and says the old file stayed;
// the report of an input that ended early is not lost with it.
TEST_F(EngineSteps, AFailedFinishSaysWhichFileWhyAndThatTheOldFileStayed) {
  std::filesystem::create_directory(path("sub"));
  auto out = createOutput(ctx, FileItem(path("sub/out")), "");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  // A folder now stands at the name.
  std::filesystem::create_directory(path("sub/out"));
  writeFile(path("sub/out/inside"), "x");
  EXPECT_EQ(finishOutput(ctx, *out), OutputOutcome::Failed);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"could not write the output file \"" + path("sub/out") +
                                                       "\": it is a folder, not a file. No file was written under "
                                                       "its name."});
  EXPECT_EQ(FileItem(path("sub")).count(), 1);  // the temporary file is gone

  // A full disk whose folder cannot grow refuses the name that says the temporary file stands on either
  // side of the exchange: no exchange is made, and the old file stays, with nothing beside it.
  dialogs.messages.clear();
  writeFile(path("sub/map"), "old");
  auto swapped = createOutput(ctx, FileItem(path("sub/map")), "");
  ASSERT_TRUE(swapped);
  swapped->write(std::string("new"));
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = [](const std::string& call, const std::string& at) {
      return call == "renameat2" && at.find("/.wendrake-swap-") != std::string::npos ? ENOSPC : 0;
    }});
    EXPECT_EQ(finishOutput(ctx, *swapped), OutputOutcome::Failed);
  }
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"could not write the output file \"" + path("sub/map") +
                                                       "\": the disk is full. The existing file was kept unchanged."});
  EXPECT_EQ(readFile(path("sub/map")), "old");
  EXPECT_EQ(FileItem(path("sub")).count(), 2);  // the folder "out" and the old file

  // A degraded result that cannot be put in place still says which input ended early.
  dialogs.messages.clear();
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  std::filesystem::create_directory(path("own"));
  auto degraded = createOutput(ctx, FileItem(path("own/new")), "");
  ASSERT_TRUE(degraded);
  degraded->write(std::string("new"));
  const std::string leftName = FileItem(degraded->temporaryPath()).name();
  ASSERT_EQ(chmod(path("own").c_str(), 0555), 0);
  // The failure goes into a message box at once, so it names the input by its path even where the
  // engine's report was meant for a status text; the temporary file the read-only folder keeps is named.
  EXPECT_EQ(finishOutputReport(ctx, *degraded, FileNaming::Name, {{FileItem(path("in")), "its last line"}}).outcome,
            OutputOutcome::Failed);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"could not write the output file \"" + path("own/new") +
                                                       "\": its folder \"" + path("own") +
                                                       "\" may not be written: permission denied. No file was written "
                                                       "under its name. The temporary file \"" +
                                                       FileItem(path("own")).child(leftName).absolutePath() +
                                                       "\" could not be removed either, for the same reason, and can be "
                                                       "deleted: it holds the whole result for \"" + path("own/new") +
                                                       "\", which was not put in place. Input file \"" +
                                                       path("in") + "\" ends early: its last line."});

  // An engine that stops before the finish gives its output up: where the folder keeps the temporary
  // file, the run's next message says that too, with no call of the engine's to ask for it.
  dialogs.messages.clear();
  ASSERT_EQ(chmod(path("own").c_str(), 0777), 0);
  auto stopped = createOutput(ctx, FileItem(path("own/other")), "");
  ASSERT_TRUE(stopped);
  const std::string stoppedAt = stopped->temporaryPath();
  ASSERT_EQ(chmod(path("own").c_str(), 0555), 0);
  stopped.reset();
  ctx.message("the run stopped.");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"the run stopped. The temporary file \"" + stoppedAt +
                                                       "\" could not be removed (its folder \"" + path("own") +
                                                       "\" may not be written: permission denied) and can be "
                                                       "deleted: it holds an unfinished result for \"" +
                                                       path("own/other") + "\"."});
  ASSERT_EQ(chmod(path("own").c_str(), 0777), 0);
}

// Every name a finish gives a file in its folder and cannot remove is in the run's message, with what
// it holds and for which file: a name a hard link took where the file system has no rename that cannot
// replace (its old name kept too), a second temporary file where the file under the name was removed,
// the names of the sidecar's own finish. The folder is made read-only at the very moment named, by its
// owner, the user the run runs as.
TEST_F(EngineSteps, EveryTemporaryFileAFinishLeavesIsNamedWithWhatItHolds) {
  filekinds::add({"test/kind", "", "TYPE", "CRTR"});
  const gid_t users = 100;
  ASSERT_EQ(setgroups(1, &users), 0);
  // The temporary files a run left, by what their names say.
  struct Names {
    std::string folder, file;
    std::string first;   // the output's temporary file
    std::string second;  // another of six letters
    std::string result;  // ".wendrake-result-"
    std::string swap;    // ".wendrake-swap-"
  };
  enum class Under { OwnFile, OthersFile, Removed, WithSidecar };
  struct Case {
    const char* what;
    Under under;
    bool hardLinksOnly;  // the file system has no rename that cannot replace; names come by hard links
    // The moment the folder is made read-only: right before this call on this path.
    std::function<bool(const std::string& call, const std::string& path, const Names& n)> moment;
    OutputOutcome outcome;
    std::function<std::string(const Names& n)> said;
  };
  const auto q = [](const std::string& path) { return "\"" + path + "\""; };
  const auto readOnly = [&](const Names& n) { return "its folder " + q(n.folder) + " may not be written: permission denied"; };
  const auto left = [&](const std::string& file, const Names& n, const std::string& holds) {
    return "The temporary file " + q(file) + " could not be removed (" + readOnly(n) + ") and can be deleted: it " +
           holds + ".";
  };
  const auto failed = [&](const Names& n, const std::string& then) {
    return "could not write the output file " + q(n.file) + ": " + readOnly(n) + ". " + then;
  };
  // The old name of a temporary file whose new name came by a hard link: the folder is made read-only
  // right before its removal, and both names stay, the new one a second name of the old.
  const auto atOldName = [](const std::string& call, const std::string& path, const Names& n) {
    return call == "unlinkat" && path == n.first;
  };
  // (A reason given once, in the failure's words: each sentence of the same reason after them says so.)
  const auto bothNamesKept = [&](const Names& n, const std::string& second) {
    return failed(n, "The existing file was kept unchanged. ") + "The temporary file " + q(n.first) +
           " could not be removed either, for the same reason, and can be deleted: it holds the whole result for " +
           q(n.file) + ", which was not put in place. The temporary file " + q(second) +
           " could not be removed either, for the same reason, and can be deleted: it is a second name of " +
           q(n.first) + ".";
  };
  const std::string oldSidecar = test::appleDouble({{9, test::finderInfo("OLDT", "OLDC")}});
  int swapsRemoved = 0;
  const Case cases[] = {
      {"written over in place: the whole result's name by a hard link, the old name kept", Under::OthersFile, true,
       atOldName, OutputOutcome::Failed, [&](const Names& n) { return bothNamesKept(n, n.result); }},
      {"by an exchange: the swap name by a hard link, the old name kept", Under::OwnFile, true, atOldName,
       OutputOutcome::Failed, [&](const Names& n) { return bothNamesKept(n, n.swap); }},
      {"the file removed: the result copied into a second temporary file", Under::Removed, false,
       [](const std::string& call, const std::string& path, const Names& n) {
         return call == "fsync" && path.starts_with(n.folder + "/.wendrake-") && path != n.first;
       },
       OutputOutcome::Failed,
       [&](const Names& n) {
         return failed(n, "No file was written under its name. The file " + q(n.file) +
                              " that stood under the name was removed during the run. The temporary files " +
                              q(n.first) + " and " + q(n.second) +
                              " could not be removed either, for the same reason, and can be deleted: each holds the "
                              "whole result for " + q(n.file) +
                              ", which was not put in place.");
       }},
      {"the sidecar's exchange: its old file kept", Under::WithSidecar, false,
       [&](const std::string& call, const std::string& path, const Names&) {
         return call == "unlinkat" && path.find("/.wendrake-swap-") != std::string::npos && ++swapsRemoved == 2;
       },
       OutputOutcome::Written,
       [&](const Names& n) {
         return left(n.swap, n, "holds the file that stood under the name " + q(n.folder + "/._map") + " before");
       }},
      {"the sidecar refused its temporary file", Under::WithSidecar, false,
       [](const std::string& call, const std::string& path, const Names& n) { return call == "fsync" && path == n.folder; },
       OutputOutcome::Written,
       [&](const Names& n) {
         return "The file " + q(n.file) + " was written, but its sidecar " + q(n.folder + "/._map") +
                " could not take the new file kind: " + readOnly(n) +
                ".";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    swapsRemoved = 0;
    Names n;
    n.folder = path("shared");
    n.file = n.folder + "/map";
    std::filesystem::remove_all(n.folder);
    ASSERT_EQ(mkdir(n.folder.c_str(), 0777), 0);
    ASSERT_EQ(chown(n.folder.c_str(), 65534, 65534), 0);
    writeFile(n.file, "old");
    if (c.under == Under::OthersFile) {
      ASSERT_EQ(chown(n.file.c_str(), 1234, users), 0);
      ASSERT_EQ(chmod(n.file.c_str(), 0664), 0);
    } else {
      ASSERT_EQ(chown(n.file.c_str(), 65534, 65534), 0);
    }
    if (c.under == Under::WithSidecar) {
      writeFile(n.folder + "/._map", oldSidecar);
      ASSERT_EQ(chown((n.folder + "/._map").c_str(), 65534, 65534), 0);
    }
    OutputOutcome outcome;
    {
      WithoutRootRights unprivileged;
      if (!unprivileged.ok()) {
        setgroups(0, nullptr);
        GTEST_SKIP() << "cannot give up root's rights";
      }
      auto out = createOutput(ctx, FileItem(n.file), "test/kind");
      ASSERT_TRUE(out);
      out->write(std::string("new"));
      n.first = out->temporaryPath();
      if (c.under == Under::Removed) {
        ASSERT_EQ(unlink(n.file.c_str()), 0);
      }
      bool made = false;
      const SystemCallHooks hooks(SystemCallHooks::Hooks{
          .refusing =
              [&](const std::string& call, const std::string&) {
                return c.hardLinksOnly && call == "renameat2" ? EINVAL : 0;
              },
          .stepping =
              [&](const std::string& call, const std::string& p) {
                if (!made && c.moment(call, p, n)) made = chmod(n.folder.c_str(), 0555) == 0;
              }});
      outcome = finishOutput(ctx, *out);
      ASSERT_TRUE(made) << "the moment never came";
      ASSERT_EQ(chmod(n.folder.c_str(), 0777), 0);
    }
    EXPECT_EQ(outcome, c.outcome);
    // Every temporary file in the folder, by its name, and what it holds.
    std::map<std::string, std::string> bytes;
    for (const auto& entry : std::filesystem::directory_iterator(n.folder)) {
      const std::string p = entry.path().string(), name = entry.path().filename().string();
      if (!name.starts_with(".wendrake-")) continue;
      bytes[p] = readFile(p);
      if (name.starts_with(".wendrake-result-"))
        n.result = p;
      else if (name.starts_with(".wendrake-swap-"))
        n.swap = p;
      else if (p != n.first)
        n.second = p;
    }
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.said(n)});
    for (const auto& [p, held] : bytes) {
      SCOPED_TRACE(p);
      EXPECT_NE(dialogs.messages.empty() ? std::string::npos : dialogs.messages[0].find(q(p)), std::string::npos);
      EXPECT_EQ(held, p == n.swap && c.under == Under::WithSidecar ? oldSidecar : "new");
    }
    if (c.outcome == OutputOutcome::Failed) {
      EXPECT_EQ(fileExists(n.file), c.under != Under::Removed);
      if (c.under != Under::Removed) {
        EXPECT_EQ(readFile(n.file), "old");
      }
    }
  }
  setgroups(0, nullptr);
  filekinds::release("test/kind");
}

// What the run cannot look at or reach is said as far as it knows, with every file named where it
// stands: the looks after an exchange refused (the folder made unsearchable right after it), so that
// the run cannot tell whether the exchange stands; a folder moved, and made read-only, during the run,
// whose temporary file is named where the folder went, or, moved out of sight, with the path it had;
// and a temporary file whose flush the disk refused, never said to hold the result whole.
TEST_F(EngineSteps, WhatTheRunCannotLookAtOrReachIsSaidAsFarAsItKnows) {
  const auto q = [](const std::string& p) { return "\"" + p + "\""; };
  const auto temporaries = [](const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(".wendrake-")) found.push_back(entry.path().string());
    return found;
  };
  const std::string folder = path("shared");
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";

  {
    SCOPED_TRACE("the folder made unsearchable right after the exchange");
    dialogs.messages.clear();
    writeFile(folder + "/map", "old");
    auto out = createOutput(ctx, FileItem(folder + "/map"), "");
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    bool exchanging = false, made = false;
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string& p) {
      if (exchanging && !made) made = chmod(folder.c_str(), 0666) == 0;
      if (call == "renameat2" && p == folder + "/map") exchanging = true;
    }});
    EXPECT_EQ(finishOutput(ctx, *out), OutputOutcome::Failed);
    ASSERT_TRUE(made);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const auto left = temporaries(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(folder + "/.wendrake-swap-"));
    EXPECT_EQ(readFile(left[0]), "old");
    EXPECT_EQ(readFile(folder + "/map"), "new");
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{
                  "could not make sure the output file " + q(folder + "/map") +
                  " was written: permission denied. The result took the place of the file " + q(folder + "/map") +
                  " in one exchange, but the run could not then look at the name or at what came out from under it, "
                  "so it could not undo the exchange and cannot tell for sure what stands where: the name most likely "
                  "holds the result, and " + q(left[0]) +
                  " the file that stood there before (or one another program saved there at that very moment); keep "
                  "the one you want under the name and delete the other."});
    std::filesystem::remove(left[0]);
  }

  for (const bool outOfSight : {false, true}) {
    SCOPED_TRACE(outOfSight ? "the folder moved out of sight" : "the folder moved and made read-only");
    dialogs.messages.clear();
    const std::string started = folder + "/sub", hidden = folder + "/hidden";
    const std::string moved = outOfSight ? hidden + "/sub" : folder + "/moved";
    ASSERT_EQ(mkdir(started.c_str(), 0777), 0);
    if (outOfSight) {
      ASSERT_EQ(mkdir(hidden.c_str(), 0777), 0);
    }
    auto out = createOutput(ctx, FileItem(started + "/map"), "");
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    ASSERT_EQ(rename(started.c_str(), moved.c_str()), 0);
    ASSERT_EQ(chmod(moved.c_str(), 0555), 0);
    if (outOfSight) {
      ASSERT_EQ(chmod(hidden.c_str(), 0), 0);
    }
    EXPECT_EQ(finishOutput(ctx, *out), OutputOutcome::Failed);
    if (outOfSight) {
      ASSERT_EQ(chmod(hidden.c_str(), 0777), 0);
    }
    ASSERT_EQ(chmod(moved.c_str(), 0777), 0);
    const auto left = temporaries(moved);
    ASSERT_EQ(left.size(), 1u);
    const std::string name = std::filesystem::path(left[0]).filename().string();
    const std::string where = outOfSight ? q(started + "/" + name) : q(left[0]);
    // A file is named where its folder stands at the end; where no path reaches it, by the path it had,
    // and so said in a sentence of its own.
    const std::string of = outOfSight ? started + "/map" : moved + "/map";
    // (The failure said that the folder was moved or removed: the file left is not said to be out of sight
    // again.)
    const std::string gone;
    // (A folder out of sight is not named by a path that reaches nothing.)
    const std::string refused = outOfSight ? "its folder" : "its folder " + q(moved);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"could not write the output file " + q(started + "/map") + ": its folder " +
                                       q(started) +
                                       (outOfSight ? " was moved or removed while the run wrote it."
                                                   : " was moved to " + q(moved) + " while the run wrote it.") +
                                       " No file was written under its "
                                       "name. The temporary file " + where + " could not be removed (" + refused +
                                       " may not be written: permission denied) and can be deleted: it holds an "
                                       "unfinished result for " + q(of) + "." + gone});
    std::filesystem::remove_all(outOfSight ? hidden : moved);
  }

  {
    SCOPED_TRACE("a temporary file whose flush the disk refused");
    dialogs.messages.clear();
    writeFile(folder + "/map", "old");
    auto out = createOutput(ctx, FileItem(folder + "/map"), "");
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    const std::string temporary = out->temporaryPath();
    bool made = false;
    const SystemCallHooks hooks(SystemCallHooks::Hooks{
        .refusing = [&](const std::string& call, const std::string& p) {
          if (call != "fsync" || p != temporary) return 0;
          made = chmod(folder.c_str(), 0555) == 0;
          return EIO;
        }});
    EXPECT_EQ(finishOutput(ctx, *out), OutputOutcome::Failed);
    ASSERT_TRUE(made);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{temporary});
    EXPECT_EQ(readFile(folder + "/map"), "old");
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{
                  "could not write the output file " + q(folder + "/map") +
                  ": the disk reported an input/output error. The existing file was kept unchanged. The temporary "
                  "file " + q(temporary) + " could not be removed (its folder " + q(folder) +
                  " may not be written: permission denied) and can be deleted: it holds the result for " +
                  q(folder + "/map") +
                  ", which was not put in place; the disk did not confirm the write, so the result in it may be "
                  "incomplete."});
  }
}

// An output that took its name in a folder whose flush the disk refused is not said written: after a
// restart its name may be gone, or name the file that stood there before. The engine hears of a
// failure, and the message says why, new file or over an old one.
TEST_F(EngineSteps, AResultWhoseFolderCouldNotBeFlushedIsNotSaidWritten) {
  std::filesystem::create_directory(path("sub"));
  for (const bool overOld : {false, true}) {
    SCOPED_TRACE(overOld ? "over an old file" : "a new file");
    dialogs.messages.clear();
    if (overOld) writeFile(path("sub/out"), "old");
    auto out = createOutput(ctx, FileItem(path("sub/out")), "");
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    OutputOutcome outcome = OutputOutcome::Written;
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = [&](const std::string& call, const std::string& at) {
        return call == "fsync" && at == path("sub") ? EIO : 0;
      }});
      outcome = finishOutput(ctx, *out);
    }
    EXPECT_EQ(outcome, OutputOutcome::Failed);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"could not write the output file \"" + path("sub/out") +
                                       "\" for sure. The name of the file \"" + path("sub/out") +
                                       "\" may not have reached the disk: its folder could not be flushed (the disk "
                                       "reported an input/output error), so after a restart the file may be missing" +
                                       (overOld ? ", or the file that stood there before may stand there again; a "
                                                  "temporary file beside it, named \".wendrake-\" or "
                                                  "\".wendrake-swap-\" and six letters,"
                                                : "; a temporary file beside it, named \".wendrake-\" and six "
                                                  "letters,") +
                                       " may then hold it whole."});
    EXPECT_EQ(readFile(path("sub/out")), "new");
    std::filesystem::remove(path("sub/out"));
  }
}

// Files of several folders whose flushes and their file system's failed alike: the file system is
// one where the folders lie on one device, several only where they lie on several.
TEST(FinishWords, TheFileSystemOfSeveralFoldersIsCountedByDevice) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("a"));
  std::filesystem::create_directory(dir.file("b"));
  // The system's device folder, on a file system of its own.
  const std::string elsewhere = "/dev/Ops";
  if (FileItem(dir.path()).isOnFileSystemOf(FileItem("/dev"))) GTEST_SKIP() << "/dev lies on the test's disk";
  const FileError error{FileProblem::IOError, EIO};
  const std::string unflushed = " may not have reached the disk: neither their folders nor their file ";
  const std::string reason = " could be flushed (the disk reported an input/output error)";
  EXPECT_NE(namesUnflushedSentence({dir.file("a/Ops"), dir.file("b/Ops")}, error, true)
                .find("\"" + dir.file("b/Ops") + "\"" + unflushed + "system" + reason),
            std::string::npos);
  EXPECT_NE(namesUnflushedSentence({dir.file("a/Ops"), elsewhere}, error, true)
                .find("\"" + elsewhere + "\"" + unflushed + "systems" + reason),
            std::string::npos);
}

// What the finish met is said as what it is: a file rewritten or whose permissions moved during the
// run (part way through the copy in place, or after its last call), a mark set at any step, a file
// protected while the copy in place ran or after it lengthened the file for room, a file that could not
// be put back after the exchange or was saved over again while it was, the old file left under the
// temporary name, and a failure said by what stands under the name at the end.
TEST(FinishWords, WhatTheFinishMetIsSaidAsWhatItIs) {
  using Kept = OutputFile::Kept;
  using Holds = OutputFile::Leftover::Holds;
  auto kept = [](Kept why, FileProblem protection = FileProblem::None) {
    OutputFile::Result r;
    r.outcome = OutputOutcome::KeptExisting;
    r.fileStands = true;
    r.kept = why;
    r.protection = protection;
    return r;
  };
  struct Case {
    const char* name;
    OutputFile::Result result;
    std::string said;
  };
  OutputFile::Result rewrittenInPlace = kept(Kept::Rewritten);
  rewrittenInPlace.resultKeptAt = "/m/.wendrake-abcdef";
  OutputFile::Result rewrittenAfterCopy = rewrittenInPlace;
  rewrittenAfterCopy.rewrittenAfterCopy = true;
  OutputFile::Result protectedDuringCopy;
  protectedDuringCopy.outcome = OutputOutcome::Written;
  protectedDuringCopy.inPlace = true;
  protectedDuringCopy.protection = FileProblem::Immutable;
  protectedDuringCopy.resultKeptAt = "/m/.wendrake-abcdef";
  OutputFile::Result notPutBack = kept(Kept::Replaced);
  notPutBack.theirsKeptAt = "/m/.wendrake-abcdef";
  notPutBack.theirsError = FileError{FileProblem::IOError, EIO};
  OutputFile::Result savedAgain = kept(Kept::Replaced);
  savedAgain.theirsKeptAt = "/m/.wendrake-swap-abcdef";
  savedAgain.theirsSavedAgain = true;
  OutputFile::Result savedAtEachTry = savedAgain;
  savedAtEachTry.theirsIsLatest = true;
  OutputFile::Result oldLeft;
  oldLeft.outcome = OutputOutcome::Written;
  oldLeft.leftovers = {{"/m/.wendrake-swap-abcdef", FileError{FileProblem::FolderNotWritable, EACCES, "/m"},
                        Holds::OldFile, "/m/map"}};
  OutputFile::Result removedThenFull;
  removedThenFull.error = FileError{FileProblem::DiskFull, ENOSPC};
  removedThenFull.stoodRemoved = true;
  OutputFile::Result folderDuringCopy;
  folderDuringCopy.error = FileError{FileProblem::Folder, EISDIR};
  folderDuringCopy.stoodRemoved = true;
  folderDuringCopy.resultKeptAt = "/m/.wendrake-abcdef";
  OutputFile::Result notCut;
  notCut.error = FileError{FileProblem::Immutable, EPERM};
  notCut.fileStands = true;
  notCut.resultKeptAt = "/m/.wendrake-abcdef";
  notCut.cutFailed = true;
  // The copy in place lengthened the file for room (a file system that takes room no other way) and
  // stopped before its first byte: never a file kept unchanged.
  OutputFile::Result markedLengthened = kept(Kept::Protected, FileProblem::Immutable);
  markedLengthened.resultKeptAt = "/m/.wendrake-result-abcdef";
  markedLengthened.lengthened = true;
  OutputFile::Result rewrittenLengthened = kept(Kept::Rewritten);
  rewrittenLengthened.resultKeptAt = "/m/.wendrake-result-abcdef";
  rewrittenLengthened.lengthened = true;
  OutputFile::Result rewrittenBeforeLengthening = rewrittenLengthened;
  rewrittenBeforeLengthening.rewrittenBeforeLengthening = true;
  OutputFile::Result rewrittenAroundLengthening = rewrittenLengthened;
  rewrittenAroundLengthening.rewrittenAroundLengthening = true;
  // A temporary file that could not be removed is named, with what it holds, whatever the outcome.
  OutputFile::Result copyLeft;
  copyLeft.outcome = OutputOutcome::Written;
  copyLeft.inPlace = true;
  const FileError readOnly{FileProblem::FolderNotWritable, EACCES, "/m"};
  copyLeft.leftovers = {{"/m/.wendrake-result-abcdef", readOnly, Holds::CopyOfResult, "/m/map"}};
  OutputFile::Result resultLeft;
  resultLeft.error = readOnly;
  resultLeft.fileStands = true;
  resultLeft.leftovers = {{"/m/.wendrake-abcdef", readOnly, Holds::Result, "/m/map"}};
  // Every name left is said, those that hold alike for one reason in one sentence, a second name after
  // the file it names; a sidecar's own among them.
  OutputFile::Result namesLeft = resultLeft;
  namesLeft.leftovers = {{"/m/.wendrake-result-ghijkl", readOnly, Holds::SecondName, "/m/.wendrake-abcdef"},
                         {"/m/.wendrake-abcdef", readOnly, Holds::Result, "/m/map"},
                         {"/m/.wendrake-mnopqr", readOnly, Holds::Result, "/m/map"},
                         {"/m/.wendrake-stuvwx", FileError{FileProblem::ReadOnlyDisk, EROFS}, Holds::Unfinished,
                          "/m/._map"}};
  OutputFile::Result sidecarRefused;
  sidecarRefused.outcome = OutputOutcome::Written;
  sidecarRefused.sidecar = "/m/._map";
  OutputFile::Result refused;
  refused.error = readOnly;
  refused.fileStands = true;
  sidecarRefused.sidecarResult = std::make_shared<OutputFile::Result>(refused);
  OutputFile::Result sidecarKept = sidecarRefused;
  sidecarKept.sidecarResult = std::make_shared<OutputFile::Result>(kept(Kept::Rewritten));
  OutputFile::Result failedLengthened;
  failedLengthened.error = FileError{FileProblem::IOError, EIO};
  failedLengthened.fileStands = true;
  failedLengthened.resultKeptAt = "/m/.wendrake-result-abcdef";
  failedLengthened.lengthened = true;
  const Case cases[] = {
      {"rewritten", kept(Kept::Rewritten), "Another program wrote to the file \"/m/map\" during the run; it was left as that program wrote it."},
      {"rewritten during the copy", rewrittenInPlace,
       "Another program wrote to the file \"/m/map\" while the result was written over it in place; the copy stopped "
       "there, so the file holds what that program wrote, and the part of the result written before it and the old "
       "bytes where that write did not reach; the whole result is in \"/m/.wendrake-abcdef\"."},
      {"rewritten after the copy's last call", rewrittenAfterCopy,
       "Another program wrote to the file \"/m/map\" right after the whole result was written over it in place, so "
       "the file holds the result as that program's write left it; the whole result is in \"/m/.wendrake-abcdef\"."},
      {"permissions moving", kept(Kept::Unsettled),
       "The permissions, owner or attributes of the file \"/m/map\" changed while the run put its result in place, so "
       "the result could not take them as they are; the file was kept unchanged."},
      {"marked immutable", kept(Kept::Protected, FileProblem::Immutable),
       "The file \"/m/map\" was marked immutable during the run and was kept unchanged."},
      {"marked during the copy", protectedDuringCopy,
       "The file \"/m/map\" was marked immutable while the result was written over it in place, too late to keep it: "
       "it now holds the result, and a copy of the whole result is in \"/m/.wendrake-abcdef\"."},
      {"not put back", notPutBack,
       "Another program put a new file \"/m/map\" in the place of the old one during the run; it was kept. "
       "The file that stood under the name \"/m/map\" at that moment could not be put back (the disk reported an "
       "input/output error); it is in \"/m/.wendrake-abcdef\"."},
      {"saved again while put back", savedAgain,
       "Another program put a new file \"/m/map\" in the place of the old one during the run; it was kept. "
       "Another file was saved under the name while the run put back the one it had taken from there; that later "
       "file stands under the name, and the one taken from there is in \"/m/.wendrake-swap-abcdef\": keep the one "
       "you want under the name and delete the other."},
      {"saved again before each try to put it back", savedAtEachTry,
       "Another program put a new file \"/m/map\" in the place of the old one during the run; it was kept. "
       "Another program saved files under the name again and again while the run put back the one it had taken from "
       "there, and the run stopped after three tries: the latest of those files is in \"/m/.wendrake-swap-abcdef\", "
       "and an earlier one stands under the name: keep the one you want under the name and delete the other."},
      {"the old file left", oldLeft,
       "The temporary file \"/m/.wendrake-swap-abcdef\" could not be removed (its folder \"/m\" may not be written: "
       "permission denied) and can be deleted: it holds the file that stood under the name \"/m/map\" before."},
      {"removed, then the disk full", removedThenFull,
       "the disk is full. No file was written under its name. The file \"/m/map\" that stood under the name was "
       "removed during the run."},
      {"a folder made at the name during the copy", folderDuringCopy,
       "it is a folder, not a file. The file that stood under the name was moved or removed while the result was "
       "written over it in place; the whole result is in \"/m/.wendrake-abcdef\"."},
      {"not cut", notCut,
       "it is marked immutable (chattr +i), so nobody may change or replace it. The whole result was written over the "
       "file in place, but the file could not be cut to its length, so the old file's last bytes remain behind it; "
       "the whole result is in \"/m/.wendrake-abcdef\"."},
      {"marked once lengthened", markedLengthened,
       "The file \"/m/map\" was marked immutable during the run, before the first byte of the result was written over "
       "it in place, but the copy had lengthened it with zeros to make room for the result and could not cut it back, "
       "so it holds its old bytes followed by zeros; the whole result is in \"/m/.wendrake-result-abcdef\"."},
      {"rewritten once lengthened", rewrittenLengthened,
       "Another program wrote to the file \"/m/map\" after the copy of the result over it in place had lengthened it "
       "with zeros to make room; the copy stopped there, so the file holds what the other program wrote over the "
       "lengthened file, and the whole result is in \"/m/.wendrake-result-abcdef\"."},
      {"rewritten right before the lengthening", rewrittenBeforeLengthening,
       "Another program wrote to the file \"/m/map\" right before the copy of the result over it in place lengthened "
       "it with zeros to make room (its write kept the file's length and time, so only its bytes told it); the copy "
       "stopped before its first byte, so the file holds that program's bytes followed by the copy's zeros, and the "
       "whole result is in \"/m/.wendrake-result-abcdef\"."},
      {"rewritten right around the lengthening", rewrittenAroundLengthening,
       "Another program wrote to the file \"/m/map\" right around the moment the copy of the result over it in place "
       "lengthened it with zeros to make room (no look can tell whether right before or right after); the copy "
       "stopped before its first byte, so the file holds what that program wrote, and its old bytes and the copy's "
       "zeros where that write did not reach; the whole result is in \"/m/.wendrake-result-abcdef\"."},
      {"a copy of the result left", copyLeft,
       "The temporary file \"/m/.wendrake-result-abcdef\" could not be removed (its folder \"/m\" may not be "
       "written: permission denied) and can be deleted: it holds a copy of the result written to \"/m/map\"."},
      {"the result left where it failed", resultLeft,
       "its folder \"/m\" may not be written: permission denied. The existing file was kept unchanged. The temporary "
       "file \"/m/.wendrake-abcdef\" could not be removed either, for the same reason, and can be deleted: it holds "
       "the whole result for \"/m/map\", which was not put in place."},
      {"several names left", namesLeft,
       "its folder \"/m\" may not be written: permission denied. The existing file was kept unchanged. The temporary "
       "files \"/m/.wendrake-abcdef\" and \"/m/.wendrake-mnopqr\" could not be removed either, for the same reason, "
       "and can be deleted: each holds the whole result for \"/m/map\", which was not put in place. The temporary "
       "file \"/m/.wendrake-stuvwx\" could not be removed (its disk is read-only) and can be "
       "deleted: it holds an unfinished result for \"/m/._map\". The temporary file \"/m/.wendrake-result-ghijkl\" "
       "could not be removed either, for the same reason, and can be deleted: it is a second name of "
       "\"/m/.wendrake-abcdef\"."},
      {"a sidecar its folder refused", sidecarRefused,
       "The file \"/m/map\" was written, but its sidecar \"/m/._map\" could not take the new file kind: its folder "
       "\"/m\" may not be written: "
       "permission denied."},
      {"a sidecar another program wrote", sidecarKept,
       "The file \"/m/map\" was written, but its sidecar \"/m/._map\" could not take the new file kind. Another "
       "program wrote to the file "
       "\"/m/._map\" during the run; it was left as that program wrote it."},
      {"failed once lengthened", failedLengthened,
       "the disk reported an input/output error. Nothing of the result was written over the file in place, but the "
       "copy had lengthened it with zeros to make room for the result and could not cut it back, so it holds its old "
       "bytes followed by zeros; the whole result is in \"/m/.wendrake-result-abcdef\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcomeReport(c.result, "/m/map", FileNaming::Path), c.said);
  }
}

// Every file a result leaves is named by every sentence that ends an output: the report, the failure's
// message, the report naming files by their names alone (a status text), the sidecar's sentence where
// the result is a sidecar's, and the words a tool adds to its own sentence. One row for each field that
// names a file, under each outcome it comes with, and the words each meets (a kept file named with why,
// the look after an exchange refused, a folder moved to where no path reaches it).
TEST(FinishWords, EveryFileAResultLeavesIsNamedByEverySentenceThatEndsAnOutput) {
  using Kept = OutputFile::Kept;
  using Holds = OutputFile::Leftover::Holds;
  const FileError readOnly{FileProblem::FolderNotWritable, EACCES, "/m"};
  const auto result = [](OutputOutcome outcome, Kept kept = Kept::None) {
    OutputFile::Result r;
    r.outcome = outcome;
    r.kept = kept;
    r.fileStands = outcome != OutputOutcome::Failed;
    r.error = outcome == OutputOutcome::Failed ? FileError{FileProblem::IOError, EIO} : FileError{};
    return r;
  };
  const auto keptAt = [&](OutputFile::Result r, auto change) {
    r.resultKeptAt = "/m/.wendrake-result-abcdef";
    change(r);
    return r;
  };
  const auto theirs = [&](OutputFile::Result r, auto change) {
    r.theirsKeptAt = "/m/.wendrake-swap-abcdef";
    r.theirsError = FileError{FileProblem::NoPermission, EACCES};
    change(r);
    return r;
  };
  const auto leaving = [&](OutputFile::Result r, Holds holds, FileError why, std::string startedIn = "") {
    OutputFile::Leftover left;
    left.path = "/m/.wendrake-ghijkl";
    left.why = why;
    left.holds = holds;
    left.of = holds == Holds::SecondName ? "/m/.wendrake-abcdef" : "/m/map";
    left.startedIn = std::move(startedIn);
    r.leftovers.push_back(left);
    return r;
  };
  const auto nothing = [](OutputFile::Result&) {};
  const auto withSidecar = [&](OutputFile::Result sidecar) {
    OutputFile::Result r = result(OutputOutcome::Written);
    r.sidecar = "/m/._map";
    r.sidecarResult = std::make_shared<const OutputFile::Result>(std::move(sidecar));
    return r;
  };
  struct Row {
    const char* what;
    OutputFile::Result result;
  };
  std::vector<Row> rows = {
      {"failed, written over in part", keptAt(result(OutputOutcome::Failed), nothing)},
      {"failed once lengthened", keptAt(result(OutputOutcome::Failed), [](auto& r) { r.lengthened = true; })},
      {"failed, not cut", keptAt(result(OutputOutcome::Failed), [](auto& r) { r.cutFailed = true; })},
      {"failed, a folder made at the name",
       keptAt(result(OutputOutcome::Failed), [](auto& r) { r.error = FileError{FileProblem::Folder, EISDIR}; })},
      {"failed, a folder came out of the exchange and a file was saved again",
       theirs(result(OutputOutcome::Failed), [](auto& r) {
         r.error = FileError{FileProblem::Folder, EISDIR};
         r.stoodRemoved = true;
         r.theirsSavedAgain = true;
       })},
      {"failed, the looks after the exchange refused", theirs(result(OutputOutcome::Failed), [](auto& r) {
         r.exchangeUnknown = true;
         r.fileStands = true;
       })},
      {"kept, replaced during the copy", keptAt(result(OutputOutcome::KeptExisting, Kept::Replaced), nothing)},
      {"kept, rewritten during the copy", keptAt(result(OutputOutcome::KeptExisting, Kept::Rewritten), nothing)},
      {"kept, rewritten right before the lengthening",
       keptAt(result(OutputOutcome::KeptExisting, Kept::Rewritten), [](auto& r) {
         r.lengthened = true;
         r.rewrittenBeforeLengthening = true;
       })},
      {"kept, protected once lengthened", keptAt(result(OutputOutcome::KeptExisting, Kept::Protected), [](auto& r) {
         r.lengthened = true;
         r.protection = FileProblem::Immutable;
       })},
      {"kept, protected, the result kept beside it",
       keptAt(result(OutputOutcome::KeptExisting, Kept::Protected), nothing)},
      {"kept, appeared, the result kept beside it",
       keptAt(result(OutputOutcome::KeptExisting, Kept::Appeared), nothing)},
      {"kept, another program's file not put back", theirs(result(OutputOutcome::KeptExisting, Kept::Replaced), nothing)},
      {"kept, saved again", theirs(result(OutputOutcome::KeptExisting, Kept::Replaced),
                                   [](auto& r) { r.theirsSavedAgain = true; })},
      {"kept, saved at each try", theirs(result(OutputOutcome::KeptExisting, Kept::Replaced), [](auto& r) {
         r.theirsSavedAgain = true;
         r.theirsIsLatest = true;
       })},
      {"written, protected too late", keptAt(result(OutputOutcome::Written),
                                             [](auto& r) { r.protection = FileProblem::ReadOnlyFile; })},
      {"written, the result kept beside it", keptAt(result(OutputOutcome::Written), nothing)},
      {"written, the file that stood not put back", theirs(result(OutputOutcome::Written), nothing)},
      {"written, unflushed", keptAt(result(OutputOutcome::Written), [](auto& r) {
         r.protection = FileProblem::Immutable;
         r.nameUnflushed = FileError{FileProblem::IOError, EIO};
       })},
      {"a sidecar failed part way", withSidecar(keptAt(result(OutputOutcome::Failed), nothing))},
      {"a sidecar kept, another program's sidecar not put back",
       withSidecar(theirs(result(OutputOutcome::KeptExisting, Kept::Replaced), nothing))},
      {"a sidecar written, its old file not put back", withSidecar(theirs(result(OutputOutcome::Written), nothing))},
  };
  for (const Holds holds : {Holds::Result, Holds::UnflushedResult, Holds::Unfinished, Holds::CopyOfResult,
                            Holds::OldFile, Holds::SecondName}) {
    rows.push_back({"a name that could not be removed, failed", leaving(result(OutputOutcome::Failed), holds, readOnly)});
    rows.push_back({"a name that could not be removed, kept",
                    leaving(result(OutputOutcome::KeptExisting, Kept::Degraded), holds, readOnly)});
    rows.push_back({"a name that could not be removed, written",
                    leaving(result(OutputOutcome::Written), holds, readOnly)});
  }
  for (const Holds holds : {Holds::ResultOverPart, Holds::ResultOverLengthened, Holds::TakenFromName})
    rows.push_back({"a name kept on purpose", leaving(result(OutputOutcome::Failed), holds, FileError{})});
  rows.push_back({"a name in a folder moved out of sight",
                  leaving(result(OutputOutcome::Failed), Holds::Result, readOnly, "/m")});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OutputFile::Result& r = row.result;
    const std::vector<std::string> left = r.filesLeft();
    ASSERT_FALSE(left.empty());
    OutputFile::Result kindless = result(OutputOutcome::Written);
    kindless.sidecar = "/m/._map";
    kindless.sidecarResult = std::make_shared<const OutputFile::Result>(r);
    const std::map<std::string, std::string> sentences = {
        {"report", outcomeReport(r, "/m/map", FileNaming::Path)},
        {"status text", outcomeReport(r, "/m/map", FileNaming::Name)},
        {"finish", finishText("/m/map", r, FileNaming::Path)},
        {"a sidecar's", outcomeReport(kindless, "/m/map", FileNaming::Path)},
        {"a tool's own", "Sorry, cannot overwrite an existing file map. " + filesLeftSentence(r, "/m/map")},
    };
    for (const auto& [which, text] : sentences) {
      SCOPED_TRACE(which + ": " + text);
      for (const std::string& path : left) EXPECT_NE(text.find("\"" + path + "\""), std::string::npos) << path;
      // Never said kept unchanged where the exchange may stand, nor left to guess why a file was kept.
      if (r.exchangeUnknown) {
        EXPECT_EQ(text.find("kept unchanged"), std::string::npos);
        EXPECT_NE(text.find("cannot tell for sure what stands where"), std::string::npos);
      }
      if (!r.leftovers.empty() && !r.leftovers[0].startedIn.empty()) {
        EXPECT_NE(text.find("That file's folder was moved during the run to a place the run cannot see; it was \"/m\" "
                            "when the run began."),
                  std::string::npos);
      }
      if (!r.leftovers.empty() && r.leftovers[0].holds == Holds::UnflushedResult) {
        EXPECT_EQ(text.find("whole result for"), std::string::npos);
      }
    }
  }
}

// The sentences a modder found hard to read, as they now read: each sentence after a full stop begins
// with a capital, no program's own names show (an exception's type, a system call, an error's code),
// the program's word "flushed" is not said of a result that took its name, a reason is given once, and
// several files are one subject in one form.
TEST(FinishWords, SentencesThatReadOnce) {
  using Holds = OutputFile::Leftover::Holds;
  OutputFile::Result unknown;
  unknown.exchangeUnknown = true;
  unknown.fileStands = true;
  unknown.error = fileErrorOf(EACCES);
  unknown.theirsError = fileErrorOf(EACCES);
  unknown.theirsKeptAt = "/m/.wendrake-swap-abcdef";
  OutputFile::Result sidecarKept;
  sidecarKept.outcome = OutputOutcome::KeptExisting;
  sidecarKept.kept = OutputFile::Kept::Degraded;
  sidecarKept.inputs = {{"/m/._map", InputChange::Contents}};
  OutputFile::Result sidecarNotPutBack;
  sidecarNotPutBack.outcome = OutputOutcome::KeptExisting;
  sidecarNotPutBack.kept = OutputFile::Kept::Replaced;
  sidecarNotPutBack.theirsKeptAt = "/m/.wendrake-swap-ghijkl";
  sidecarNotPutBack.theirsError = fileErrorOf(EIO);
  OutputFile::Result withSidecar;
  withSidecar.outcome = OutputOutcome::Written;
  withSidecar.sidecar = "/m/._map";
  withSidecar.sidecarResult = std::make_shared<const OutputFile::Result>(sidecarNotPutBack);
  OutputFile::Result sidecarKeptToo = withSidecar;
  sidecarKeptToo.sidecarResult = std::make_shared<const OutputFile::Result>(sidecarKept);
  OutputFile::Result unflushed;
  unflushed.error = fileErrorOf(EIO);
  unflushed.leftovers = {{"/m/.wendrake-abcdef", fileErrorOf(EROFS), Holds::UnflushedResult, "/m/map"}};
  OutputFile::Result outOfSight;
  outOfSight.error = fileErrorOf(EIO);
  outOfSight.leftovers = {{"/m/.wendrake-abcdef", FileError{FileProblem::FolderNotWritable, EACCES}, Holds::Unfinished,
                           "/m/map", "/m"}};
  // The same, where the failure's own reason says that the folder was moved or removed.
  OutputFile::Result movedOutOfSight = outOfSight;
  movedOutOfSight.error = FileError{FileProblem::FolderMoved, 0, "/m"};
  // A folder marked append-only, which refused the rename and the removal of the temporary file alike.
  OutputFile::Result appendOnlyFolder;
  appendOnlyFolder.error = FileError{FileProblem::FolderAppendOnly, EPERM, "/m"};
  appendOnlyFolder.fileStands = true;
  appendOnlyFolder.leftovers = {{"/m/.wendrake-abcdef", FileError{FileProblem::FolderAppendOnly, EPERM, "/m"},
                                 Holds::Result, "/m/map"}};
  // A sidecar whose own finish left its temporary file: the file it goes with was written, and it took the kind.
  OutputFile::Result sidecarLeft;
  sidecarLeft.outcome = OutputOutcome::Written;
  sidecarLeft.leftovers = {{"/m/.wendrake-ghijkl", fileErrorOf(EROFS), Holds::CopyOfResult, "/m/._map"}};
  OutputFile::Result withSidecarLeft;
  withSidecarLeft.outcome = OutputOutcome::Written;
  withSidecarLeft.sidecar = "/m/._map";
  withSidecarLeft.sidecarResult = std::make_shared<const OutputFile::Result>(sidecarLeft);
  // What the run's words say, where the Result's were lost, of a read-only sidecar that kept its old kind.
  LeftFile sidecarKind;
  sidecarKind.path = "/m/";
  sidecarKind.holds = Holds::SidecarKind;
  sidecarKind.of = "/m/._map";
  sidecarKind.mark = FileProblem::ReadOnlyFile;
  OutputFile::Result immutableFolder;
  immutableFolder.error = FileError{FileProblem::FolderImmutable, EPERM, "/m"};
  immutableFolder.leftovers = {{"/m/.wendrake-abcdef", FileError{FileProblem::FolderImmutable, EPERM, "/m"},
                                Holds::Result, "/m/map"}};
  OutputFile::Result notPermitted;
  notPermitted.error = FileError{FileProblem::FolderNotWritable, EPERM, "/m"};
  OutputFile::Result moved;
  moved.outcome = OutputOutcome::Written;
  moved.targetNow = "/n/map";
  const std::vector<std::string> nineteen(19, "/m/Ext0000.10.20.tga");
  struct Case {
    const char* name;
    std::string said;
    std::string mustSay;
  };
  const Case cases[] = {
      {"an exception ended the run", stoppedByErrorMessage(kNotEnoughMemory, finishText("/m/map", unflushed,
                                                                                         FileNaming::Path)),
       "there was not enough memory."},
      {"the looks after an exchange refused", finishText("/m/map", unknown, FileNaming::Path),
       "could not make sure the output file \"/m/map\" was written"},
      {"a sidecar that stayed as another program left it", outcomeReport(sidecarKeptToo, "/m/map", FileNaming::Path),
       "The file \"/m/map\" was written, but its sidecar \"/m/._map\" could not take the new file kind. Input file"},
      {"a sidecar's file that could not be put back", outcomeReport(withSidecar, "/m/map", FileNaming::Path),
       "The file that stood under the name \"/m/._map\" at that moment could not be put back"},
      {"a temporary file whose flush the disk refused", finishText("/m/map", unflushed, FileNaming::Path),
       "the disk did not confirm the write, so the result in it may be incomplete"},
      {"a folder moved out of sight", finishText("/m/map", outOfSight, FileNaming::Path),
       ". That file's folder was moved during the run to a place the run cannot see; it was \"/m\" when the run "
       "began."},
      {"a folder moved out of sight, which the failure says", finishText("/m/map", movedOutOfSight, FileNaming::Path),
       "its folder \"/m\" was moved or removed while the run wrote it"},
      {"a folder marked append-only", finishText("/m/map", appendOnlyFolder, FileNaming::Path),
       "could not be removed either, for the same reason, and can be deleted"},
      {"a folder marked immutable", finishText("/m/map", immutableFolder, FileNaming::Path),
       "its folder \"/m\" is marked immutable (chattr +i)"},
      {"a folder that refuses otherwise", finishText("/m/map", notPermitted, FileNaming::Path),
       "operation not permitted"},
      {"a folder moved while the result was copied", outcomeReport(moved, "/m/map", FileNaming::Path),
       "the file now stands at \"/n/map\""},
      {"a result that took its name before the run stopped", placedSentence({"/m/map", false, true}),
       "but the name may not have reached the disk yet"},
      {"a set's files not sure to be on the disk",
       setStoppedSentence(4, 6, 1, false, {"/m/Ext0004.10.20.tga"}),
       "The other one was not written"},
      {"a set's batch the disk refused", batchNotWrittenMessage(nineteen, 0, fileErrorOf(EROFS)),
       "(their disk is read-only)"},
      {"a set stopped while a file was written over in place", setStoppedUnsureSentence(0, 6, {}, 1),
       "None of the set's 6 files was written for sure before the run stopped. One was being written over the "
       "earlier file of its name in place when the run stopped: it is named below, with the temporary file that "
       "holds its whole result. The other 5 were not written"},
      {"a set's files made from inputs that ended early", setEndedSentence(4, 4, 2),
       "Two of the files written were made from an input that ended early"},
      {"a sidecar's own finish left a file", outcomeReport(withSidecarLeft, "/m/map", FileNaming::Path),
       "The file \"/m/map\" was written, and its sidecar \"/m/._map\" took the new file kind. The temporary file"},
      {"a sidecar that kept its old kind, in the run's words", leftoversSentence({sidecarKind}),
       "The file \"/m/map\" was written, but its sidecar \"/m/._map\" could not take the new file kind: it is "
       "read-only, and you may not write it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.said);
    EXPECT_NE(c.said.find(c.mustSay), std::string::npos);
    bool quoted = false;
    for (size_t i = 0; i + 2 < c.said.size(); ++i) {
      if (c.said[i] == '"') quoted = !quoted;
      if (!quoted && c.said[i] == '.' && c.said[i + 1] == ' ') {
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(c.said[i + 2]))) << c.said.substr(i, 30);
        // (A count that begins a sentence is in words up to ten.)
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(c.said[i + 2])) && !std::isdigit(c.said[i + 3]))
            << c.said.substr(i, 30);
      }
    }
    for (const char* name : {"std::", "bad_alloc", "errno", "fsync", "syncfs", "EACCES", "EPERM", "EROFS", "EIO"})
      EXPECT_EQ(c.said.find(name), std::string::npos) << name;
    EXPECT_EQ(c.said.find("its folder was flushed"), std::string::npos);
    // (Of several files, their disk, never its disk.)
    if (c.said.find("their disk") != std::string::npos) {
      EXPECT_EQ(c.said.find("its disk"), std::string::npos);
    }
  }
  // A reason is said once, not in the lead and again in the sentence it leads; a move once.
  const std::string exchange = finishText("/m/map", unknown, FileNaming::Path);
  EXPECT_EQ(exchange.find("permission denied"), exchange.rfind("permission denied")) << exchange;
  const std::string appendOnly = finishText("/m/map", appendOnlyFolder, FileNaming::Path);
  EXPECT_EQ(appendOnly.find("append-only"), appendOnly.rfind("append-only")) << appendOnly;
  const std::string movedWords = finishText("/m/map", movedOutOfSight, FileNaming::Path);
  EXPECT_EQ(movedWords.find(" moved"), movedWords.rfind(" moved")) << movedWords;
  // Files of two reasons left in one folder that went out of sight: the folder is said once.
  const std::string twoReasons = leftoversSentence(
      {{"/m/.wendrake-abcdef", FileError{FileProblem::FolderNotWritable, EACCES}, Holds::Unfinished, "/m/map", "/m"},
       {"/m/.wendrake-ghijkl", fileErrorOf(EROFS), Holds::Unfinished, "/m/other", "/m"}});
  EXPECT_EQ(twoReasons.find("cannot see"), twoReasons.rfind("cannot see")) << twoReasons;
  EXPECT_NE(twoReasons.find("cannot see"), std::string::npos) << twoReasons;
}

TEST(ZeroBudget, NeverMoreZerosThanTheInputHoldsAndAMebibyteAtLeast) {
  ZeroBudget tiny(148);
  EXPECT_TRUE(tiny.take(ZeroBudget::kFloor - 10));
  EXPECT_FALSE(tiny.take(11));
  EXPECT_TRUE(tiny.take(10));
  EXPECT_FALSE(tiny.take(1));
  ZeroBudget large(3 * ZeroBudget::kFloor);
  EXPECT_TRUE(large.take(2 * ZeroBudget::kFloor));
  EXPECT_FALSE(large.take(ZeroBudget::kFloor + 1));
  EXPECT_TRUE(large.take(0));
}

}  // namespace
}  // namespace wendrake
