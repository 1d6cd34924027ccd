// What an output does with the files it meets at its finish: inputs another program rewrote, grew or
// replaced while they were read, a file that appeared under a new name or took the old file's place,
// a file protected meanwhile, a folder moved away, and what a replaced file keeps of itself.
#include "platform/io/outputfile.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/io/fileitem.h"
#include "platform/io/filekinds.h"
#include "support/macfixtures.h"
#include "support/systemcallhooks.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Sets a file's times an hour back: a rewrite within the same tick of the clock as the file's own
// writing would leave its times as they were, which no user's later rewrite does.
void backdate(const std::string& path) {
  const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
}

int filesIn(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

class OutputFinish : public ::testing::Test {
 protected:
  void SetUp() override { filekinds::add({"test/kind", ".tk", "TYPE", "CRTR"}); }
  void TearDown() override { filekinds::release("test/kind"); }
  std::unique_ptr<OutputFile> create(const std::string& name) {
    return FileItem(dir.file(name)).createBinaryFile("test/kind");
  }
  TempDir dir;
};

// Another program rewrites, grows or replaces an input while the run reads it, before or after the
// run closed it: the result is degraded, so it never replaces a file, and the input is named.
TEST_F(OutputFinish, AnInputRewrittenGrownOrReplacedWhileReadIsNoticed) {
  const std::string bytes(5000, 'i');
  struct Case {
    const char* name;
    bool closedFirst;
    std::function<void(const std::string&)> change;
    InputChange kind;
  };
  const Case cases[] = {
      {"rewritten with the same bytes", false, [&](const std::string& p) { writeFile(p, bytes); }, InputChange::Modified},
      {"rewritten with other bytes of the same length", true, [&](const std::string& p) { writeFile(p, std::string(5000, 'j')); },
       InputChange::Modified},
      {"grown", false, [&](const std::string& p) { writeFile(p, bytes + "more"); }, InputChange::Contents},
      {"grown after it was closed", true, [&](const std::string& p) { writeFile(p, bytes + "more"); }, InputChange::Contents},
      {"replaced by a rename", true,
       [&](const std::string& p) {
         writeFile(p + ".new", bytes);
         ASSERT_EQ(rename((p + ".new").c_str(), p.c_str()), 0);
       },
       InputChange::Replaced},
      {"removed", true, [&](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, InputChange::Replaced},
      // Changes that leave its bytes as they were are taken as changes all the same, but said as what
      // they are: a chmod, a touch, an attribute a tagging tool sets, a backup restoring access times.
      {"made read-only", false, [&](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0444), 0); }, InputChange::Permissions},
      {"given to another owner", true, [&](const std::string& p) { ASSERT_EQ(chown(p.c_str(), 1234, 1234), 0); },
       InputChange::Permissions},
      {"touched", false, [&](const std::string& p) { ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), nullptr, 0), 0); },
       InputChange::Modified},
      // These show only in the change time, which no test can set back: they come a few ticks of the
      // kernel's clock after the file's last change.
      {"tagged", false,
       [&](const std::string& p) {
         usleep(30000);
         ASSERT_EQ(setxattr(p.c_str(), "user.tag", "red", 3, 0), 0);
       },
       InputChange::Attributes},
      {"its access time set", true,
       [&](const std::string& p) {
         usleep(30000);
         const timespec times[2] = {{1000, 0}, {0, UTIME_OMIT}};
         ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       },
       InputChange::Attributes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("in"), bytes);
    backdate(dir.file("in"));
    writeFile(dir.file("out"), "old");
    auto in = FileItem(dir.file("in")).openForReading();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->read(10000).size(), 5000u);
    auto out = create("out");
    auto fresh = create("fresh");
    out->addInput(*in);
    fresh->addInput(*in);
    if (c.closedFirst) in->close();
    c.change(dir.file("in"));
    EXPECT_EQ(in->change(), c.kind);
    out->write(std::string("new"));
    const OutputFile::Result r = out->replace();
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    EXPECT_EQ(r.kept, OutputFile::Kept::Degraded);
    ASSERT_EQ(r.inputs.size(), 1u);
    EXPECT_EQ(r.inputs[0].path, dir.file("in"));
    EXPECT_EQ(r.inputs[0].change, c.kind);
    EXPECT_EQ(readFile(dir.file("out")), "old");
    // Where no file stood, the degraded result is written, and still said.
    fresh->write(std::string("new"));
    const OutputFile::Result f = fresh->replace();
    EXPECT_EQ(f.outcome, OutputOutcome::Written);
    EXPECT_EQ(f.inputs.size(), 1u);
    ASSERT_EQ(unlink(dir.file("fresh").c_str()), 0);
    unlink(dir.file("in").c_str());
    EXPECT_EQ(filesIn(dir.path()), 1);  // no temporary file left behind
  }
  // An input left alone is no change, though it was read and closed.
  writeFile(dir.file("in"), bytes);
  auto in = FileItem(dir.file("in")).openForReading();
  auto out = create("out");
  out->addInput(*in);
  in->read(10000);
  in->close();
  out->write(std::string("new"));
  const OutputFile::Result r = out->replace();
  EXPECT_EQ(r.outcome, OutputOutcome::Written);
  EXPECT_TRUE(r.inputs.empty());
}

// An output that takes its own input's place (a text converted in place) while an editor saves that
// file by renaming a new file over the name: the editor's file stays.
TEST_F(OutputFinish, AnOutputInItsInputsPlaceNeverGoesOverAFileSavedThereMeanwhile) {
  writeFile(dir.file("text"), "old text\r");
  backdate(dir.file("text"));
  auto in = FileItem(dir.file("text")).openForReading();
  auto out = create("text");
  ASSERT_TRUE(in && out);
  out->addInput(*in);
  out->write(in->read(100));
  writeFile(dir.file("saved"), "the user's newer text\r");
  ASSERT_EQ(rename(dir.file("saved").c_str(), dir.file("text").c_str()), 0);
  const OutputFile::Result r = out->replace();
  EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(readFile(dir.file("text")), "the user's newer text\r");
  EXPECT_EQ(filesIn(dir.path()), 1);
}

// Whatever stands under the name at the finish and is not the file the user agreed to replace stays:
// a file that appeared where none stood, another file put in the old one's place, a file protected
// meanwhile (by its mode, also for root, whom a mode does not stop).
TEST_F(OutputFinish, AFileThatAppearedWasReplacedOrWasProtectedDuringTheRunStays) {
  struct Case {
    const char* name;
    bool stood;
    bool unprivileged;
    std::function<void(const std::string&)> meanwhile;
    OutputFile::Kept kept;
  };
  const Case cases[] = {
      {"appeared", false, false, [](const std::string& p) { writeFile(p, "theirs"); }, OutputFile::Kept::Appeared},
      {"put in the old one's place", true, false,
       [](const std::string& p) {
         writeFile(p + ".new", "theirs");
         ASSERT_EQ(rename((p + ".new").c_str(), p.c_str()), 0);
       },
       OutputFile::Kept::Replaced},
      {"protected", true, true, [](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0444), 0); }, OutputFile::Kept::Protected},
      {"protected against root", true, false, [](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0444), 0); },
       OutputFile::Kept::Protected},
  };
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(dir.file("out").c_str());
    // The user's own file, which the user protects.
    std::optional<WithoutRootRights> unprivileged;
    if (c.unprivileged) {
      unprivileged.emplace();
      if (!unprivileged->ok()) GTEST_SKIP() << "cannot give up root's rights";
    }
    if (c.stood) writeFile(dir.file("out"), "theirs");
    auto out = create("out");
    ASSERT_TRUE(out);
    out->write(std::string("ours"));
    c.meanwhile(dir.file("out"));
    const OutputFile::Result r = out->replace();
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    EXPECT_EQ(r.kept, c.kept);
    EXPECT_EQ(readFile(dir.file("out")), "theirs");
    EXPECT_EQ(filesIn(dir.path()), 1);
  }
}

// What a file is beyond its bytes, as a replacement must keep it.
struct Identity {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  std::string acl;
  std::string note;
  bool operator==(const Identity&) const = default;
};
std::string attribute(const std::string& path, const char* name) {
  char value[1024];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}
Identity identityOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), attribute(path, "system.posix_acl_access"),
          attribute(path, "user.note")};
}
// An access ACL giving user 1234 read and write besides the mode's own entries (group read and
// write, as in the mode).
std::string aclGrantingUser1234() {
  std::string acl;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) acl += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
    acl += static_cast<char>(tag & 0xFF);
    acl += static_cast<char>(tag >> 8);
    acl += static_cast<char>(perm & 0xFF);
    acl += static_cast<char>(perm >> 8);
    put32(id);
  };
  put32(2);
  entry(0x01, 6, 0xFFFFFFFF);  // owner
  entry(0x02, 6, 1234);        // user 1234
  entry(0x04, 6, 0xFFFFFFFF);  // owning group
  entry(0x10, 6, 0xFFFFFFFF);  // mask
  entry(0x20, 4, 0xFFFFFFFF);  // others
  return acl;
}

// The test's user belongs to the group `gid` besides its own while the object lives.
struct AlsoInGroup {
  explicit AlsoInGroup(gid_t gid) : ok(setgroups(1, &gid) == 0) {}
  ~AlsoInGroup() { setgroups(0, nullptr); }
  AlsoInGroup(const AlsoInGroup&) = delete;
  AlsoInGroup& operator=(const AlsoInGroup&) = delete;
  const bool ok;
};

// A replaced file keeps its owner, group, mode, ACL and extended attributes: by a rename where the
// user may give them to the new file (root; a group of the user's), written over in place where not
// (another user's file the user may write; one in a folder with the sticky bit, which could not be
// renamed over at all).
TEST_F(OutputFinish, AReplacedFileKeepsItsOwnerGroupACLAndAttributes) {
  constexpr uid_t kOther = 1234;
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kUsers = 100;
  struct Case {
    const char* name;
    bool unprivileged;
    uid_t uid;
    gid_t gid;
    mode_t folderMode;
    bool inPlace;
  };
  const Case cases[] = {
      {"a user's file, replaced by root", false, kOther, kUsers, 0777, false},
      {"another user's file of the user's group", true, kOther, kUsers, 0777, true},
      {"the user's own file of another group of the user's", true, kNobody, kUsers, 0777, false},
      {"another user's file in a sticky folder", true, kOther, kNobody, 01777, true},
  };
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // The user belongs to the group "users" besides its own.
  const AlsoInGroup users(kUsers);
  ASSERT_TRUE(users.ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.file("shared");
    fs::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    const std::string path = folder + "/map";
    writeFile(path, "old bytes, longer than the new ones");
    ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    const std::string acl = aclGrantingUser1234();
    if (setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0)
      GTEST_SKIP() << "no ACLs or extended attributes on this file system";
    const Identity before = identityOf(path);
    const ino_t inode = fileState(path).inode;
    std::optional<WithoutRootRights> unprivileged;
    if (c.unprivileged) {
      unprivileged.emplace();
      if (!unprivileged->ok()) GTEST_SKIP() << "cannot give up root's rights";
    }
    FileError why;
    auto out = FileItem(path).createBinaryFile("test/kind", &why);
    ASSERT_TRUE(out) << int(why.problem) << " " << why.error;
    out->write(std::string("new"));
    const OutputFile::Result r = out->replace();
    unprivileged.reset();
    EXPECT_EQ(r.outcome, OutputOutcome::Written);
    EXPECT_EQ(r.inPlace, c.inPlace);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(identityOf(path), before);
    EXPECT_EQ(fileState(path).inode == inode, c.inPlace);
    EXPECT_EQ(filesIn(folder), 1);  // no temporary file left behind
  }
}

// The folder of an output is moved away while the output is written: nothing is written under the
// name, the temporary file goes from the folder where it is now, and the message names the folder.
TEST_F(OutputFinish, AFolderMovedDuringTheRunGetsNothingAndKeepsNoTemporaryFile) {
  ASSERT_EQ(mkdir(dir.file("maps").c_str(), 0755), 0);
  auto out = create("maps/out");
  ASSERT_TRUE(out);
  out->write(std::string(100000, 'x'));
  ASSERT_EQ(rename(dir.file("maps").c_str(), dir.file("moved").c_str()), 0);
  const OutputFile::Result r = out->replace();
  EXPECT_EQ(r.outcome, OutputOutcome::Failed);
  EXPECT_EQ(r.error.problem, FileProblem::FolderMoved);
  EXPECT_EQ(r.error.path, dir.file("maps"));
  EXPECT_EQ(filesIn(dir.file("moved")), 0);
  EXPECT_FALSE(fileExists(dir.file("maps")));
}

// A read-only sidecar beside the output keeps the old kind; the result says so rather than leave it
// in silence.
TEST_F(OutputFinish, AReadOnlySidecarBesideTheOutputIsNoted) {
  writeFile(dir.file("out"), "old");
  std::string info = "OLDTOLDC" + std::string(24, '\0');
  writeFile(dir.file("._out"), appleDouble({{9, info}}));
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.file("out").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.file("._out").c_str(), 0444), 0);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  auto out = create("out");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  const OutputFile::Result r = out->replace();
  EXPECT_EQ(r.outcome, OutputOutcome::Written);
  EXPECT_EQ(r.sidecar, dir.file("._out"));
  EXPECT_EQ(r.sidecarError.problem, FileProblem::ReadOnlyFile);
}

// Root's rights for a moment, inside a scope that gave them up: another program of another user acts.
struct AsRoot {
  uid_t uid = geteuid();
  gid_t gid = getegid();
  AsRoot() {
    if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
  }
  ~AsRoot() {
    if (setegid(gid) != 0 || seteuid(uid) != 0) std::abort();
  }
};

// A file of `uid` and `gid` in a folder all may write, to be replaced by root (by a rename) or, where
// `inPlace`, by the unprivileged user of the group "users" who may write it but not own it (in place).
struct SharedFile {
  static constexpr uid_t kOther = 1234;
  static constexpr gid_t kUsers = 100;
  SharedFile(const TempDir& dir, bool inPlace) : folder(dir.file("shared")), path(folder + "/map") {
    EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
    fs::remove_all(folder);
    EXPECT_EQ(mkdir(folder.c_str(), 0777), 0);
    EXPECT_EQ(chmod(folder.c_str(), 0777), 0);
    writeFile(path, "old bytes, longer than the new ones");
    EXPECT_EQ(chmod(path.c_str(), 0664), 0);
    if (inPlace) {
      EXPECT_EQ(chown(path.c_str(), kOther, kUsers), 0);
    }
  }
  std::string folder;
  std::string path;
};

// Whether the name of an fsync's or write's file is the temporary file of an output.
bool isTemporary(const std::string& path) { return path.find("/.wendrake-") != std::string::npos; }

// Another program acts at the moment the result is flushed to the disk, the longest step of the
// finish: the finish looks after it, so a file saved there, a protection set and a file removed meanwhile
// are all seen, whether the result would go by a rename or be written over the file in place.
TEST_F(OutputFinish, WhatAnotherProgramDoesWhileTheResultIsFlushedIsSeen) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> act;
    OutputOutcome outcome;
    OutputFile::Kept kept;
    const char* after;  // the bytes under the name afterwards
  };
  const Case cases[] = {
      {"an editor's save",
       [](const std::string& p) {
         writeFile(p + ".new", "theirs");
         ASSERT_EQ(rename((p + ".new").c_str(), p.c_str()), 0);
       },
       OutputOutcome::KeptExisting, OutputFile::Kept::Replaced, "theirs"},
      {"chmod a-w", [](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0444), 0); }, OutputOutcome::KeptExisting,
       OutputFile::Kept::Protected, "old bytes, longer than the new ones"},
      {"removed", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, OutputOutcome::Written,
       OutputFile::Kept::None, "new"},
  };
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  for (const bool inPlace : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inPlace ? ", in place" : ", by a rename"));
      const SharedFile file(dir, inPlace);
      std::optional<WithoutRootRights> unprivileged;
      if (inPlace) {
        unprivileged.emplace();
        if (!unprivileged->ok()) GTEST_SKIP() << "cannot give up root's rights";
      }
      const uid_t runner = geteuid();
      auto out = FileItem(file.path).createBinaryFile("test/kind");
      ASSERT_TRUE(out);
      out->write(std::string("new"));
      bool acted = false;
      OutputFile::Result r;
      {
        const SystemCallHooks hooks(SystemCallHooks::Hooks{.flushing = [&](const std::string& path) {
          if (acted || !isTemporary(path)) return;
          acted = true;
          const AsRoot root;
          c.act(file.path);
        }});
        r = out->replace();
      }
      unprivileged.reset();
      EXPECT_TRUE(acted);
      EXPECT_EQ(r.outcome, c.outcome);
      EXPECT_EQ(r.kept, c.kept);
      EXPECT_EQ(readFile(file.path), c.after);
      EXPECT_EQ(filesIn(file.folder), 1);  // no temporary file left behind
      struct stat st {};
      ASSERT_EQ(stat(file.path.c_str(), &st), 0);
      if (c.kept == OutputFile::Kept::Protected) {
        EXPECT_EQ(st.st_mode & 0777, 0444u);
      }
      if (c.outcome == OutputOutcome::Written) {
        // As a new file: the umask's mode and the runner's, where the old file was private until then.
        EXPECT_TRUE(r.stoodRemoved);
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
        EXPECT_EQ(st.st_uid, runner);
      }
    }
  }
}

// Another program saves a new file under the name while the result is copied over the old one in
// place: the other program's file stays, and the whole result stays in the temporary file, named;
// it is never called written, since no name reaches the file written.
TEST_F(OutputFinish, AFileSavedUnderTheNameDuringTheInPlaceCopyStaysAndTheResultIsKept) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  const SharedFile file(dir, true);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  auto out = FileItem(file.path).createBinaryFile("test/kind");
  ASSERT_TRUE(out);
  out->write(std::string("the whole result"));
  bool saved = false;
  OutputFile::Result r;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.writing = [&](const std::string& path) {
      if (!saved && path == file.path) {
        saved = true;
        writeFile(file.path + ".new", "the editor's text");
        EXPECT_EQ(rename((file.path + ".new").c_str(), file.path.c_str()), 0);
      }
      return 0;
    }});
    r = out->replace();
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(r.kept, OutputFile::Kept::Replaced);
  EXPECT_TRUE(r.inPlace);
  EXPECT_EQ(readFile(file.path), "the editor's text");
  ASSERT_FALSE(r.resultKeptAt.empty());
  EXPECT_EQ(readFile(r.resultKeptAt), "the whole result");
}

// Another program saves a new file under the name at each step of the finish in turn, before each call
// the finish makes on the files: flushing, taking the old file's attributes, looking, copying in place,
// renaming. The finish looks last, so the other program's save is lost only where it comes right
// before the rename itself; written over in place, it is never lost, and where the finish went on into
// the file no name reaches any more, the whole result stays in its temporary file, named.
TEST_F(OutputFinish, AnotherProgramsSaveAtEveryStepOfTheFinishIsSeen) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  struct Step {
    std::string call;
    std::string path;
  };
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "by a rename");
    // Runs a finish, with the other program's save before the step `saveAt` (none where it is -1),
    // and gives the steps it made.
    auto finish = [&](int saveAt, OutputFile::Result& r, std::string& after) {
      const SharedFile file(dir, inPlace);
      std::optional<WithoutRootRights> unprivileged;
      if (inPlace) {
        unprivileged.emplace();
        if (!unprivileged->ok()) return std::vector<Step>{};
      }
      auto out = FileItem(file.path).createBinaryFile("test/kind");
      EXPECT_TRUE(out);
      if (!out) return std::vector<Step>{};
      out->write(std::string("new"));
      std::vector<Step> steps;
      {
        const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call,
                                                                           const std::string& path) {
          if (static_cast<int>(steps.size()) == saveAt) {
            const AsRoot root;
            writeFile(file.path + ".new", "theirs");
            EXPECT_EQ(rename((file.path + ".new").c_str(), file.path.c_str()), 0);
          }
          steps.push_back({call, path});
        }});
        r = out->replace();
      }
      unprivileged.reset();
      after = readFile(file.path);
      return steps;
    };
    OutputFile::Result r;
    std::string after;
    const std::vector<Step> steps = finish(-1, r, after);
    if (steps.empty()) GTEST_SKIP() << "cannot give up root's rights";
    ASSERT_EQ(r.outcome, OutputOutcome::Written);
    ASSERT_EQ(r.inPlace, inPlace);
    // The rename that gives the result its name, and the finish's last look at the name before that
    // rename (or, in place, after the copy).
    int rename = -1, lastLook = -1;
    for (int k = 0; k < static_cast<int>(steps.size()); ++k) {
      const bool atName = steps[size_t(k)].path.ends_with("/shared/map");
      if (atName && steps[size_t(k)].call.starts_with("rename")) rename = k;
      if (atName && steps[size_t(k)].call == "fstatat" && (rename < 0 || inPlace)) lastLook = k;
    }
    ASSERT_EQ(rename < 0, inPlace);
    ASSERT_GE(lastLook, 0);
    if (!inPlace) {
      EXPECT_EQ(lastLook, rename - 1) << "nothing stands between the last look and the rename";
    }
    for (int k = 0; k < static_cast<int>(steps.size()); ++k) {
      SCOPED_TRACE("the save before " + steps[size_t(k)].call + " " + steps[size_t(k)].path + ", step " +
                   std::to_string(k));
      finish(k, r, after);
      if (k == rename) {
        // The one place no look can close: the other program saved after the last look.
        EXPECT_EQ(after, "new");
        EXPECT_EQ(r.outcome, OutputOutcome::Written);
        continue;
      }
      EXPECT_EQ(after, "theirs");
      if (k > lastLook) {
        // Saved after the finish was done with the name: a later save, which stays.
        EXPECT_EQ(r.outcome, OutputOutcome::Written);
        continue;
      }
      EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
      EXPECT_EQ(r.kept, OutputFile::Kept::Replaced);
      // Where the copy in place had begun, the old file no name reaches holds the result; its whole
      // copy stays, named.
      if (!r.resultKeptAt.empty()) {
        EXPECT_EQ(readFile(r.resultKeptAt), "new");
      }
      EXPECT_EQ(filesIn(dir.file("shared")), r.resultKeptAt.empty() ? 1 : 2);
    }
  }
}

// A replacement never gives more access than the old file did: a folder's default ACL does not
// reach a file that had no ACL. And what root keeps of another user's file survives the change of
// owner: its capabilities, which the kernel clears when the owner changes, are set after it.
TEST_F(OutputFinish, AReplacementHasTheOldFilesACLExactlyAndKeepsItsCapabilities) {
  const std::string folder = dir.file("mods");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string acl = aclGrantingUser1234();
  if (setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no ACLs on this file system";
  const std::string plain = folder + "/plain";
  writeFile(plain, "old");
  ASSERT_EQ(removexattr(plain.c_str(), "system.posix_acl_access"), 0);
  ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
  const std::string program = folder + "/program";
  writeFile(program, "old");
  ASSERT_EQ(chown(program.c_str(), 1234, 1234), 0);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  // CAP_NET_BIND_SERVICE, permitted and effective.
  const uint32_t capability[5] = {0x02000001, 1u << 10, 0, 0, 0};
  if (setxattr(program.c_str(), "security.capability", capability, sizeof capability, 0) != 0)
    GTEST_SKIP() << "cannot set file capabilities here";
  const std::string capabilityBefore = attribute(program, "security.capability");
  for (const std::string& path : {plain, program}) {
    SCOPED_TRACE(path);
    const Identity before = identityOf(path);
    auto out = FileItem(path).createBinaryFile("test/kind");
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    const OutputFile::Result r = out->replace();
    EXPECT_EQ(r.outcome, OutputOutcome::Written);
    EXPECT_FALSE(r.inPlace);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(identityOf(path), before);
  }
  EXPECT_EQ(attribute(plain, "system.posix_acl_access"), "");
  EXPECT_EQ(attribute(program, "security.capability"), capabilityBefore);
}

// Sets (or clears) a file's chattr flags; false where the file system or the user's rights refuse.
bool setFileFlags(const std::string& path, int flags) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  const bool ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// A file marked append-only or immutable cannot be replaced, not even by root: it is refused before
// the run writes anything, naming what it is, and one so marked during the run is kept at its end.
TEST_F(OutputFinish, AnAppendOnlyOrImmutableFileIsRefusedAndOneMarkedSoDuringTheRunIsKept) {
  struct Case {
    const char* name;
    int flag;
    FileProblem problem;
  };
  const Case cases[] = {{"append-only", FS_APPEND_FL, FileProblem::AppendOnly},
                        {"immutable", FS_IMMUTABLE_FL, FileProblem::Immutable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    writeFile(path, "old");
    if (!setFileFlags(path, c.flag)) GTEST_SKIP() << "cannot mark files with chattr here";
    FileError why;
    EXPECT_FALSE(FileItem(path).createBinaryFile("test/kind", &why));
    EXPECT_EQ(why.problem, c.problem);
    ASSERT_TRUE(setFileFlags(path, 0));

    auto out = FileItem(path).createBinaryFile("test/kind");
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    bool marked = false;
    OutputFile::Result r;
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.flushing = [&](const std::string& flushed) {
        if (!marked && isTemporary(flushed)) marked = setFileFlags(path, c.flag);
      }});
      r = out->replace();
    }
    EXPECT_TRUE(marked);
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    EXPECT_EQ(r.kept, OutputFile::Kept::Protected);
    EXPECT_EQ(r.protection, c.problem);
    ASSERT_TRUE(setFileFlags(path, 0));
    EXPECT_EQ(readFile(path), "old");
  }
}

// On a file system of whole-second times, a text rewritten at the same length within the second of
// its own writing keeps its times: an output that takes such a file's place compares its bytes at the
// finish, and keeps the other program's text. A file whose times are older, or fine, costs no such read.
TEST_F(OutputFinish, ARewriteThatLeavesTheTimesAsTheyWereIsToldByTheBytes) {
  const std::string path = dir.file("text");
  std::optional<SystemCallHooks> hooks;
  hooks.emplace(SystemCallHooks::Hooks{.wholeSecondTimes = [&](const std::string& p) { return p == path; }});
  bool sameTimes = false;
  for (int attempt = 0; attempt < 5 && !sameTimes; ++attempt) {
    writeFile(path, "the user's text\r");
    auto in = FileItem(path).openForReading();
    ASSERT_TRUE(in);
    in->keepContentCheck();
    const std::optional<FileStamp> opened = stampOfPath(path);
    writeFile(path, "another's texts\r");
    sameTimes = stampOfPath(path) == opened;
    auto out = FileItem(path).createBinaryFile("test/kind");
    ASSERT_TRUE(out);
    out->addInput(*in);
    out->write(in->read(100));
    const OutputFile::Result r = out->replace();
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    ASSERT_EQ(r.inputs.size(), 1u);
    EXPECT_EQ(r.inputs[0].change, sameTimes ? InputChange::Contents : InputChange::Modified);
    EXPECT_EQ(readFile(path), "another's texts\r");
  }
  EXPECT_TRUE(sameTimes) << "no rewrite came within the second";

  // No read where the times tell a rewrite: whole seconds written long ago, or fine times, however
  // recent the file's last write.
  for (const bool wholeSeconds : {true, false}) {
    SCOPED_TRACE(wholeSeconds ? "whole seconds, an hour old" : "fine times, written just now");
    if (!wholeSeconds) hooks.reset();
    writeFile(path, std::string(1 << 20, 'x'));
    if (wholeSeconds) backdate(path);
    auto in = FileItem(path).openForReading();
    ASSERT_TRUE(in);
    const int64_t before = bytesReadSoFar();
    in->keepContentCheck();
    if (before >= 0) {
      EXPECT_LT(bytesReadSoFar() - before, 4096);
    }
  }
}

// A file system without the no-replace rename: a hard link takes the name instead, and where it has
// no hard links either (the call missing or refused), a plain rename where nothing stands. A
// temporary name that cannot be removed after the link is said, never left in silence.
TEST_F(OutputFinish, WithoutTheNoReplaceRenameTheResultStillTakesItsNameAndSaysWhatItLeft) {
  struct Case {
    const char* name;
    int link;    // what linkat fails with (0: it works)
    int unlink;  // what unlinkat fails with
  };
  const Case cases[] = {
      {"hard links", 0, 0}, {"no hard links", EPERM, 0}, {"linkat missing", ENOSYS, 0}, {"a name left", 0, EBUSY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string("new ") + c.name);
    auto out = create(std::string("new ") + c.name);
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    OutputFile::Result r;
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = [&](const std::string& call, const std::string& p) {
        if (call == "renameat2") return EINVAL;
        if (call == "linkat") return c.link;
        return call == "unlinkat" && isTemporary(p) ? c.unlink : 0;
      }});
      r = out->replace();
    }
    EXPECT_EQ(r.outcome, OutputOutcome::Written);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(r.leftover.empty(), c.unlink == 0);
    if (c.unlink != 0) {
      EXPECT_EQ(readFile(r.leftover), "new");
      EXPECT_EQ(unlink(r.leftover.c_str()), 0);
    }
    EXPECT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(filesIn(dir.path()), 0);
  }
}

}  // namespace
}  // namespace wendrake
