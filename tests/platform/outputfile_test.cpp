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
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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
  ASSERT_TRUE(r.sidecarResult);
  EXPECT_EQ(r.sidecarResult->error.problem, FileProblem::ReadOnlyFile);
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

// An output of `bytes` over the shared file: made by root, or, where it is to be written in place, by
// the user who may write the file but not own it, whose rights `unprivileged` then holds. Nothing
// where root's rights cannot be given up.
std::unique_ptr<OutputFile> outputOver(const SharedFile& file, bool inPlace, std::optional<WithoutRootRights>& unprivileged,
                                       const std::string& bytes) {
  if (inPlace && !unprivileged.emplace().ok()) return nullptr;
  auto out = FileItem(file.path).createBinaryFile("test/kind");
  EXPECT_TRUE(out);
  if (out) out->write(bytes);
  return out;
}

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


// Whether the file system of `folder` lets a file open for writing be cut once it is marked immutable
// (tmpfs does; ext4 refuses): the copy in place gives back there the length it took for room.
bool cutsImmutableFiles(const std::string& folder) {
  const std::string probe = folder + "/immutable-probe";
  const int fd = open(probe.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool cut = write(fd, "bytes", 5) == 5 && setFileFlags(probe, FS_IMMUTABLE_FL) && ftruncate(fd, 0) == 0;
  setFileFlags(probe, 0);
  close(fd);
  unlink(probe.c_str());
  return cut;
}

constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";
// The Mac type and creator a file carries in its attribute.
std::string kindOf(const std::string& path) { return attribute(path, kFinderInfo).substr(0, 8); }

// What another program does to the file under the name, at one step of the finish.
enum class Act { Save, RemoveAndCreate, RewriteInput, Rewrite, Protect, Remove, MarkImmutable, MarkAppendOnly, MakeFolder };
struct ActCase {
  const char* name;
  Act act;
};
void actOn(Act act, const std::string& path) {
  switch (act) {
    case Act::Save: {
      // An editor's save, with its own Mac kind.
      writeFile(path + ".new", "theirs");
      std::string info(32, '\0');
      info.replace(0, 8, "OTHRothr");
      EXPECT_EQ(setxattr((path + ".new").c_str(), kFinderInfo, info.data(), info.size(), 0), 0);
      EXPECT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
      break;
    }
    case Act::RemoveAndCreate:
      // A checkout, or rm then cp: on ext4 the new file gets the freed number back, where it is free.
      EXPECT_EQ(unlink(path.c_str()), 0);
      writeFile(path, "theirs");
      break;
    case Act::RewriteInput:
    case Act::Rewrite:
      writeFile(path, "theirs");
      break;
    case Act::Protect:
      EXPECT_EQ(chmod(path.c_str(), 0444), 0);
      break;
    case Act::Remove:
      EXPECT_EQ(unlink(path.c_str()), 0);
      break;
    case Act::MarkImmutable:
      EXPECT_TRUE(setFileFlags(path, FS_IMMUTABLE_FL));
      break;
    case Act::MarkAppendOnly:
      EXPECT_TRUE(setFileFlags(path, FS_APPEND_FL));
      break;
    case Act::MakeFolder:
      EXPECT_EQ(unlink(path.c_str()), 0);
      EXPECT_EQ(mkdir(path.c_str(), 0777), 0);
      break;
  }
}

// Another program acts on the file under the name at each step of the finish in turn, before each call
// the finish makes on the files: flushing, taking the old file's attributes, looking, exchanging,
// looking at what came out, copying in place (taking room for a result longer than the file, or
// cutting the file to a shorter one). It saves a new file there (with its own Mac kind), removes the
// file and creates it again, rewrites it in place (the output's own input, as a text converted where
// it stands, or not), protects it, removes it, marks it immutable or append-only or makes a folder in
// its place. The finish
// commits, then looks, then undoes: no act made before the commit is lost or left unsaid, by an
// exchange or in place, but for the in-place copy's own writes and its cut; one made after it is a
// later act, which stays.
TEST_F(OutputFinish, WhatAnotherProgramDoesAtEveryStepOfTheFinishIsSeen) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  struct Step {
    std::string call;
    std::string path;
  };
  const std::string old = "old bytes, longer than the new ones";
  const ActCase acts[] = {{"an editor's save", Act::Save},
                          {"removed and created again", Act::RemoveAndCreate},
                          {"its own input rewritten in place", Act::RewriteInput},
                          {"rewritten in place", Act::Rewrite},
                          {"chmod a-w", Act::Protect},
                          {"removed", Act::Remove},
                          {"chattr +i", Act::MarkImmutable},
                          {"chattr +a", Act::MarkAppendOnly},
                          {"a folder made in its place", Act::MakeFolder}};
  struct Way {
    const char* name;
    bool inPlace;
    std::string result;
  };
  const Way ways[] = {{"by an exchange", false, "new"},
                      {"in place, cut to a shorter result", true, "new"},
                      {"in place, taking room for a longer result", true, "new bytes, longer than the old bytes were"}};
  {
    const std::string probe = dir.file("probe");
    writeFile(probe, "x");
    const bool marks = setFileFlags(probe, FS_IMMUTABLE_FL);
    setFileFlags(probe, 0);
    unlink(probe.c_str());
    if (!marks) GTEST_SKIP() << "cannot mark files with chattr here";
  }
  for (const Way& way : ways) {
    const bool inPlace = way.inPlace;
    for (const ActCase& a : acts) {
      SCOPED_TRACE(std::string(a.name) + ", " + way.name);
      // Runs a finish with the act before the step `actAt` (none where it is -1), and gives the steps
      // it made, the result and what stands under the name afterwards.
      struct Run {
        std::vector<Step> steps;
        OutputFile::Result r;
        bool stands = false;
        std::string after;
        std::string kind;
        mode_t mode = 0;
        int files = 0;
        bool ok = false;
      };
      auto finish = [&](int actAt) {
        Run run;
        const SharedFile file(dir, inPlace);
        backdate(file.path);
        std::optional<WithoutRootRights> unprivileged;
        if (inPlace) {
          unprivileged.emplace();
          if (!unprivileged->ok()) return run;
        }
        auto in = a.act == Act::RewriteInput ? FileItem(file.path).openForReading() : nullptr;
        auto out = FileItem(file.path).createBinaryFile("test/kind");
        EXPECT_TRUE(out);
        if (!out) return run;
        if (in) out->addInput(*in);
        out->write(way.result);
        {
          const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call,
                                                                             const std::string& path) {
            if (static_cast<int>(run.steps.size()) == actAt) {
              const AsRoot root;
              actOn(a.act, file.path);
            }
            run.steps.push_back({call, path});
          }});
          run.r = out->replace();
        }
        out.reset();
        in.reset();
        unprivileged.reset();
        for (const auto& e : fs::directory_iterator(file.folder)) setFileFlags(e.path().string(), 0);
        struct stat st {};
        run.stands = stat(file.path.c_str(), &st) == 0;
        run.mode = st.st_mode & 0777;
        if (!S_ISDIR(st.st_mode)) run.after = readFile(file.path);
        run.kind = kindOf(file.path);
        run.files = filesIn(file.folder);
        run.ok = true;
        return run;
      };
      const Run plain = finish(-1);
      if (!plain.ok) GTEST_SKIP() << "cannot give up root's rights";
      ASSERT_EQ(plain.r.outcome, OutputOutcome::Written);
      ASSERT_EQ(plain.r.inPlace, inPlace);
      ASSERT_EQ(plain.after, way.result);
      if (getenv("SHOW_STEPS"))
        for (size_t k = 0; k < plain.steps.size(); ++k)
          printf("%zu %s %s\n", k, plain.steps[k].call.c_str(), plain.steps[k].path.c_str());
      // The call that commits (the exchange; in place, the copy's first write), and the last look at
      // the name: after it, an act is a later one.
      int commit = -1, lastLook = -1, lastOwnWrite = -1;
      std::vector<bool> ownWrite(plain.steps.size());
      for (int k = 0; k < static_cast<int>(plain.steps.size()); ++k) {
        const Step& step = plain.steps[size_t(k)];
        const bool atName = step.path.ends_with("/shared/map");
        ownWrite[size_t(k)] =
            atName && (step.call == "pwrite" || step.call == "ftruncate" || step.call == "posix_fallocate");
        if (ownWrite[size_t(k)]) lastOwnWrite = k;
        if (commit < 0 && atName && (step.call == "renameat2" || step.call == "pwrite")) commit = k;
        if (atName && (step.call == "fstatat" || step.call == "statx") && (inPlace || commit < 0)) lastLook = k;
      }
      ASSERT_GE(commit, 0);
      ASSERT_GE(lastLook, 0);
      if (!inPlace) {
        EXPECT_EQ(lastLook, commit - 1) << "nothing stands between the last look and the exchange";
      }
      const int decisive = inPlace ? lastLook : commit;
      for (int k = 0; k < static_cast<int>(plain.steps.size()); ++k) {
        SCOPED_TRACE("the act before " + plain.steps[size_t(k)].call + " " + plain.steps[size_t(k)].path +
                     ", step " + std::to_string(k));
        const Run run = finish(k);
        ASSERT_TRUE(run.ok);
        const OutputFile::Result& r = run.r;
        // Nothing is left behind but what the result says it left.
        EXPECT_EQ(run.files, (run.stands ? 1 : 0) + r.filesLeft().size());
        EXPECT_TRUE(r.theirsKeptAt.empty());
        if (!r.resultKeptAt.empty()) {
          EXPECT_EQ(readFile(r.resultKeptAt), way.result);
        }
        const bool later = k > decisive;
        switch (a.act) {
          case Act::Save:
          case Act::RemoveAndCreate:
            EXPECT_EQ(run.after, "theirs");
            if (a.act == Act::Save) {
              EXPECT_EQ(run.kind, "OTHRothr") << "their file keeps its own kind";
            }
            if (later) {
              EXPECT_EQ(r.outcome, OutputOutcome::Written);
            } else {
              EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
              EXPECT_EQ(r.kept, OutputFile::Kept::Replaced);
            }
            break;
          case Act::RewriteInput:
          case Act::Rewrite:
            // The windows left: the copy's own writes over the file in place, and its cut.
            if (inPlace && ownWrite[size_t(k)]) break;
            EXPECT_EQ(run.after, "theirs");
            if (later) {
              EXPECT_EQ(r.outcome, OutputOutcome::Written);
              break;
            }
            // Written over in place, a write that came after the copy's own last one is a later save
            // too, which stays.
            if (inPlace && k > commit && r.outcome == OutputOutcome::Written) break;
            EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
            if (a.act == Act::RewriteInput && r.kept == OutputFile::Kept::Degraded) {
              // An input change, said as one.
              ASSERT_EQ(r.inputs.size(), 1u);
              EXPECT_NE(r.inputs[0].change, InputChange::None);
            } else {
              EXPECT_EQ(r.kept, OutputFile::Kept::Rewritten);
              // Seen after the copy's last call, it came over the whole result; before, it stopped the
              // copy part way.
              EXPECT_EQ(r.rewrittenAfterCopy, inPlace && k > lastOwnWrite);
            }
            break;
          case Act::Protect:
            EXPECT_EQ(run.mode, 0444u);
            if (later) break;
            if (r.outcome == OutputOutcome::Written) {
              // Protected while the copy ran: too late to keep it, and said.
              EXPECT_TRUE(inPlace && k >= commit);
              EXPECT_EQ(r.protection, FileProblem::ReadOnlyFile);
              EXPECT_FALSE(r.resultKeptAt.empty());
            } else {
              EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
              EXPECT_EQ(r.kept, OutputFile::Kept::Protected);
              EXPECT_EQ(r.protection, FileProblem::ReadOnlyFile);
              EXPECT_EQ(run.after, old);
            }
            break;
          case Act::Remove:
            if (later) break;
            EXPECT_EQ(r.outcome, OutputOutcome::Written);
            EXPECT_TRUE(r.stoodRemoved);
            EXPECT_EQ(run.after, way.result);
            break;
          case Act::MakeFolder:
            if (later) break;
            // No file stands to be kept: the folder is said as the system's reason, at every step.
            EXPECT_EQ(r.outcome, OutputOutcome::Failed);
            EXPECT_EQ(r.error.problem, FileProblem::Folder);
            EXPECT_FALSE(r.fileStands);
            EXPECT_TRUE(r.stoodRemoved);
            break;
          case Act::MarkImmutable:
          case Act::MarkAppendOnly: {
            if (later) break;
            const FileProblem mark = a.act == Act::MarkImmutable ? FileProblem::Immutable : FileProblem::AppendOnly;
            // Said as what it is, whatever the step: never a folder that may not be written, nor a
            // file made read-only; and a file marked before the copy's first byte stays as it was.
            if (r.outcome == OutputOutcome::Failed) {
              EXPECT_TRUE(inPlace && k >= commit);
              EXPECT_EQ(r.error.problem, mark);
              EXPECT_FALSE(r.resultKeptAt.empty());
            } else {
              EXPECT_EQ(r.protection, mark);
              if (r.outcome == OutputOutcome::KeptExisting) {
                EXPECT_EQ(r.kept, OutputFile::Kept::Protected);
                EXPECT_EQ(run.after, old);
              } else {
                EXPECT_TRUE(inPlace && k >= commit);
              }
            }
            break;
          }
        }
      }
    }
  }
}

// What a run killed at one moment of its finish leaves in the folder: what stands under the name, and
// each temporary file beside it, by its name, with what it holds; and the finish's steps where it was
// not killed.
struct KilledRun {
  bool killed = false;
  std::string named;
  std::vector<std::pair<std::string, std::string>> leftovers;
  std::vector<std::string> steps;  // "call path", up to the kill
};

// The finish of an output of `result` over `file` (in place, by the user of the group "users" who may
// write it but not own it; else by root, by an exchange), run in a process of its own and killed
// before its step `killAt`. Before its step `saveAt`, another program saves a file of its own there.
KilledRun killedAt(const SharedFile& file, bool inPlace, const std::string& result, int killAt, int saveAt = -1) {
  KilledRun run;
  int said[2];
  if (pipe(said) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    close(said[0]);
    if (inPlace && (setresgid(65534, 65534, 0) != 0 || setresuid(65534, 65534, 0) != 0)) _exit(2);
    auto out = FileItem(file.path).createBinaryFile("test/kind");
    if (!out) _exit(3);
    out->write(result);
    int steps = 0;
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string& p) {
      if (steps == saveAt) {
        const AsRoot root;
        writeFile(file.path + ".new", "their save");
        if (rename((file.path + ".new").c_str(), file.path.c_str()) != 0) _exit(4);
      }
      if (steps++ == killAt) raise(SIGKILL);
      const std::string line = call + " " + p + "\n";
      if (write(said[1], line.data(), line.size()) != ssize_t(line.size())) _exit(5);
    }});
    out->replace();
    _exit(0);
  }
  close(said[1]);
  std::string steps;
  char piece[4096];
  for (ssize_t n; (n = read(said[0], piece, sizeof piece)) > 0;) steps.append(piece, size_t(n));
  close(said[0]);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
  for (size_t at = 0, end; (end = steps.find('\n', at)) != std::string::npos; at = end + 1)
    run.steps.push_back(steps.substr(at, end - at));
  run.named = readFile(file.path);
  for (const auto& e : fs::directory_iterator(file.folder))
    if (e.path().filename().string().starts_with(".wendrake-"))
      run.leftovers.emplace_back(e.path().filename().string(), readFile(e.path().string()));
  return run;
}

// The first step of a finish that is `call` at `path`, from step `from` on; -1 where none is.
int stepOf(const std::vector<std::string>& steps, const std::string& call, const std::string& path, int from = 0) {
  for (int k = from; k < static_cast<int>(steps.size()); ++k)
    if (steps[size_t(k)] == call + " " + path) return k;
  return -1;
}

// A run killed at any moment of its finish leaves under the name a whole file (the old one, the result,
// or the file another program saved there), or a file the copy in place wrote in part, and beside it
// at most one temporary file whose name says what it holds, as the README tells: ".wendrake-" and six
// letters, the result, which can go; ".wendrake-swap-", one side of the exchange (the result, where
// the name holds the old file; what came out from under the name, where it holds the result);
// ".wendrake-result-", the only whole result of the copy in place, which may have begun. Killed right
// after the copy took room, the file is as it was; killed right after the exchange, with an old file
// as long as the result, what came out is the old file, and one another program saved that moment is
// never left under a name that calls it deletable.
TEST_F(OutputFinish, ARunKilledAtAnyStepOfTheFinishLeavesFilesThatSayWhatTheyHold) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  struct Way {
    const char* name;
    bool inPlace;
    std::string old;
    std::string result;
    bool theirSave;  // another program saves a file under the name right before the exchange
  };
  const std::string old = "the old file, as long as the result";
  const Way ways[] = {
      {"by an exchange, over a file as long as the result", false, old, "the result, as long as the old file", false},
      {"by an exchange, over a file another program saves that moment", false, old, "the result", true},
      {"in place, taking room for a longer result", true, old, "a result longer than the old file it is written over",
       false},
      {"in place, cut to a shorter result", true, old, "new", false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Each run starts from the same old file, in a folder of its own.
    std::optional<SharedFile> shared;
    auto start = [&] {
      shared.emplace(dir, way.inPlace);
      writeFile(shared->path, way.old);
      backdate(shared->path);
      return *shared;
    };
    const SharedFile& file = start();
    const KilledRun alone = killedAt(file, way.inPlace, way.result, -1);
    ASSERT_FALSE(alone.killed);
    if (way.inPlace && alone.steps.empty()) GTEST_SKIP() << "cannot give up root's rights";
    ASSERT_EQ(alone.named, way.result);
    // Where another program saves, it saves right before the exchange, which is then undone.
    const int exchange = stepOf(alone.steps, "renameat2", file.path);
    const int saveAt = way.theirSave ? exchange : -1;
    start();
    const KilledRun plain = way.theirSave ? killedAt(file, false, way.result, -1, saveAt) : alone;
    for (int k = 0; k <= static_cast<int>(plain.steps.size()); ++k) {
      SCOPED_TRACE("killed before step " + std::to_string(k) + ": " +
                   (k < static_cast<int>(plain.steps.size()) ? plain.steps[size_t(k)] : "none"));
      start();
      const KilledRun run = killedAt(file, way.inPlace, way.result, k, saveAt);
      ASSERT_EQ(run.killed, k < static_cast<int>(plain.steps.size()));
      const std::string theirs = way.theirSave && k >= saveAt ? "their save" : way.old;
      ASSERT_LE(run.leftovers.size(), 1u);
      if (run.leftovers.empty()) {
        EXPECT_TRUE(run.named == theirs || run.named == way.result) << run.named;
        continue;
      }
      const auto& [name, holds] = run.leftovers[0];
      if (name.starts_with(".wendrake-result-")) {
        EXPECT_TRUE(way.inPlace);
        EXPECT_EQ(holds, way.result);
      } else if (name.starts_with(".wendrake-swap-")) {
        EXPECT_FALSE(way.inPlace);
        EXPECT_TRUE((holds == way.result && run.named == theirs) || (holds == theirs && run.named == way.result))
            << holds << " beside " << run.named;
      } else {
        // The result, written in part where the run was killed before its bytes left the stream.
        EXPECT_EQ(name.size(), std::string(".wendrake-abcdef").size()) << name;
        EXPECT_TRUE(way.result.starts_with(holds)) << holds;
        EXPECT_TRUE(run.named == theirs || run.named == way.result) << run.named;
      }
    }
    // The three moments the times told wrong.
    if (way.inPlace && way.result.size() > way.old.size()) {
      const int taken = stepOf(plain.steps, "fallocate", file.path);
      ASSERT_GE(taken, 0);
      start();
      const KilledRun run = killedAt(file, true, way.result, taken + 1);
      EXPECT_EQ(run.named, way.old);
      ASSERT_EQ(run.leftovers.size(), 1u);
      EXPECT_TRUE(run.leftovers[0].first.starts_with(".wendrake-result-")) << run.leftovers[0].first;
      EXPECT_EQ(run.leftovers[0].second, way.result);
    }
    if (!way.inPlace) {
      ASSERT_GE(exchange, 0);
      start();
      const KilledRun run = killedAt(file, false, way.result, exchange + 1, saveAt);
      EXPECT_EQ(run.named, way.result);
      ASSERT_EQ(run.leftovers.size(), 1u);
      EXPECT_TRUE(run.leftovers[0].first.starts_with(".wendrake-swap-")) << run.leftovers[0].first;
      EXPECT_EQ(run.leftovers[0].second, way.theirSave ? "their save" : way.old);
    }
  }
}

// Another program saves a file under the name right before the exchange, which is then undone, and
// saves again at a later step of the finish: no file it saved is removed by the run. Its later save
// ends under the name, where the user expects it; where its earlier one was still there to undo, that
// one stays beside it under the temporary name, said; the run's own result goes.
TEST_F(OutputFinish, TwoSavesAroundAnUndoneExchangeAreBothKeptWithTheLaterUnderTheName) {
  const std::string path = dir.file("map");
  // Finishes with the first save before the exchange and the second before the step `secondAt`
  // (none where it is -1); gives the steps, the result and what each file in the folder holds.
  struct Run {
    std::vector<Step> steps;
    OutputFile::Result r;
    std::map<std::string, std::string> files;
  };
  auto finish = [&](int secondAt) {
    Run run;
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    writeFile(path, "old");
    backdate(path);
    auto out = create("map");
    EXPECT_TRUE(out);
    if (!out) return run;
    out->write(std::string("the result"));
    auto save = [&](const char* bytes) {
      writeFile(path + ".new", bytes);
      EXPECT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    };
    bool first = false;
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call,
                                                                         const std::string& p) {
        if (!first && call == "renameat2" && p == path) {
          first = true;
          save("their first save");
        } else if (static_cast<int>(run.steps.size()) == secondAt) {
          save("their second save");
        }
        run.steps.push_back({call, p});
      }});
      run.r = out->replace();
    }
    EXPECT_TRUE(first);
    for (const auto& e : fs::directory_iterator(dir.path()))
      run.files[e.path().string()] = readFile(e.path().string());
    return run;
  };
  const Run plain = finish(-1);
  ASSERT_EQ(plain.r.outcome, OutputOutcome::KeptExisting);
  ASSERT_EQ(plain.r.kept, OutputFile::Kept::Replaced);
  ASSERT_EQ(plain.files, (std::map<std::string, std::string>{{path, "their first save"}}));
  // The exchange and its undo.
  int exchange = -1, undo = -1;
  for (int k = 0; k < static_cast<int>(plain.steps.size()); ++k)
    if (plain.steps[size_t(k)].call == "renameat2" && plain.steps[size_t(k)].path == path)
      (exchange < 0 ? exchange : undo) = k;
  ASSERT_GT(undo, exchange);
  ASSERT_GE(exchange, 0);
  for (int k = exchange + 1; k < static_cast<int>(plain.steps.size()); ++k) {
    SCOPED_TRACE("the second save before " + plain.steps[size_t(k)].call + " " + plain.steps[size_t(k)].path +
                 ", step " + std::to_string(k));
    const Run run = finish(k);
    const OutputFile::Result& r = run.r;
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    EXPECT_EQ(r.kept, OutputFile::Kept::Replaced);
    ASSERT_TRUE(run.files.count(path));
    EXPECT_EQ(run.files.at(path), "their second save");
    EXPECT_EQ(r.leftovers, std::vector<OutputFile::Leftover>{});
    if (k > undo) {
      // Once the first save is back under the name, the second goes over it as any later save does.
      EXPECT_EQ(run.files.size(), 1u);
      EXPECT_EQ(r.theirsKeptAt, "");
      continue;
    }
    // Before the undo: the first save stays beside the second, named, and nothing else stays.
    EXPECT_EQ(run.files.size(), 2u);
    ASSERT_NE(r.theirsKeptAt, "");
    EXPECT_TRUE(r.theirsSavedAgain);
    EXPECT_NE(r.theirsKeptAt.find("/.wendrake-swap-"), std::string::npos) << r.theirsKeptAt;
    EXPECT_EQ(readFile(r.theirsKeptAt), "their first save");
  }
}

// Another program saves under the name right before the exchange and again right before each of the
// undo's exchanges. The undo gives up after three, leaving that program's latest save beside the name
// and an earlier one under it: what the run says of the two is what they hold.
TEST_F(OutputFinish, ASaveBeforeEachExchangeOfTheUndoLeavesItsLatestBesideTheNameAndSaysSo) {
  const std::string path = dir.file("map");
  writeFile(path, "old");
  backdate(path);
  auto out = create("map");
  ASSERT_TRUE(out);
  out->write(std::string("the result"));
  int saves = 0;
  OutputFile::Result r;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string& p) {
      if (call != "renameat2" || p != path) return;
      writeFile(path + ".new", "save " + std::to_string(++saves));
      ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    }});
    r = out->replace();
  }
  ASSERT_EQ(saves, 4) << "the exchange and the undo's three";
  EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(r.kept, OutputFile::Kept::Replaced);
  EXPECT_TRUE(r.theirsSavedAgain);
  EXPECT_TRUE(r.theirsIsLatest);
  EXPECT_EQ(readFile(path), "save 3");
  ASSERT_NE(r.theirsKeptAt, "");
  EXPECT_EQ(readFile(r.theirsKeptAt), "save 4");
  EXPECT_EQ(filesIn(dir.path()), 2);
}

// A file system without the exchange (NFS, SMB, exFAT): a replacement takes the name by a plain rename,
// keeping what the file was.
TEST_F(OutputFinish, WithoutTheExchangeAReplacementIsRenamedOverTheFile) {
  const std::string path = dir.file("map");
  writeFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  auto out = create("map");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  OutputFile::Result r;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{
        .refusing = [](const std::string& call, const std::string&) { return call == "renameat2" ? EINVAL : 0; }});
    r = out->replace();
  }
  EXPECT_EQ(r.outcome, OutputOutcome::Written);
  EXPECT_EQ(readFile(path), "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(filesIn(dir.path()), 1);
}

// A file whose permissions move at every look of the finish (640, 644, 600) is never replaced with
// what it was a moment ago: after the last time the result takes them again, it is kept, said.
TEST_F(OutputFinish, AFileWhosePermissionsKeepMovingIsKeptNeverReplacedStale) {
  const std::string path = dir.file("map");
  writeFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  auto out = create("map");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  const mode_t modes[] = {0640, 0644, 0600};
  size_t changed = 0;
  OutputFile::Result r;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string& p) {
      // Before each look at the name's protection.
      if (call == "statx" && p == path && changed < std::size(modes)) {
        EXPECT_EQ(chmod(path.c_str(), modes[changed++]), 0);
      }
    }});
    r = out->replace();
  }
  EXPECT_EQ(changed, std::size(modes));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(r.kept, OutputFile::Kept::Unsettled);
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(filesIn(dir.path()), 1);
}

// A sandbox that refuses statx (older container profiles do): a file the user protected is still
// refused when the output is created, and still kept when it is protected during the run. The look
// falls back to what it can learn, and where it can learn nothing, it says no.
TEST_F(OutputFinish, ALookThatCannotLookNeverSaysYes) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.file("map");
  auto refuseStatx = [](const std::string& call, const std::string&) { return call == "statx" ? EPERM : 0; };
  for (const bool duringRun : {false, true}) {
    SCOPED_TRACE(duringRun ? "protected during the run" : "protected before");
    writeFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);  // the user's own file
    ASSERT_EQ(chmod(path.c_str(), duringRun ? 0666 : 0444), 0);
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = refuseStatx});
    FileError why;
    auto out = FileItem(path).createBinaryFile("test/kind", &why);
    if (!duringRun) {
      EXPECT_FALSE(out);
      EXPECT_EQ(why.problem, FileProblem::ReadOnlyFile);
      continue;
    }
    ASSERT_TRUE(out);
    out->write(std::string("new"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const OutputFile::Result r = out->replace();
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    EXPECT_EQ(r.kept, OutputFile::Kept::Protected);
    EXPECT_EQ(readFile(path), "old");
  }
  // Nothing can be learned where the access check is refused too: the output is refused, for why.
  writeFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = [](const std::string& call, const std::string&) {
    return call == "statx" || call == "faccessat" ? EPERM : 0;
  }});
  FileError why;
  EXPECT_FALSE(FileItem(path).createBinaryFile("test/kind", &why));
  EXPECT_EQ(why.problem, FileProblem::NoPermission);
  EXPECT_EQ(why.error, EPERM);
}

// In a sandbox that refuses statx, a file marked append-only or immutable during the run, before the
// finish or right before its commit, is still said as marked, by an exchange and in place: the marks
// are asked of the file itself, never taken for a folder that may not be written.
TEST_F(OutputFinish, WhereStatxIsRefusedAFileMarkedDuringTheRunIsSaidAsMarked) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  struct Mark {
    const char* name;
    int flag;
    FileProblem problem;
  };
  const Mark marks[] = {{"chattr +a", FS_APPEND_FL, FileProblem::AppendOnly},
                        {"chattr +i", FS_IMMUTABLE_FL, FileProblem::Immutable}};
  const std::string old = "old bytes, longer than the new ones";
  for (const bool inPlace : {false, true}) {
    for (const Mark& m : marks) {
      for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(std::string(m.name) + (atCommit ? " right before the commit" : " before the finish") +
                     (inPlace ? ", in place" : ", by an exchange"));
        const SharedFile file(dir, inPlace);
        std::optional<WithoutRootRights> unprivileged;
        auto out = outputOver(file, inPlace, unprivileged, "new");
        if (!out && inPlace) GTEST_SKIP() << "cannot give up root's rights";
        ASSERT_TRUE(out);
        bool marked = false;
        auto mark = [&] {
          const AsRoot root;
          marked = setFileFlags(file.path, m.flag);
        };
        if (!atCommit) mark();
        OutputFile::Result r;
        {
          const SystemCallHooks hooks(SystemCallHooks::Hooks{
              .refusing = [](const std::string& call, const std::string&) { return call == "statx" ? EPERM : 0; },
              .stepping =
                  [&](const std::string& call, const std::string& p) {
                    if (atCommit && !marked && p == file.path && (call == "open" || call == "renameat2")) mark();
                  }});
          r = out->replace();
        }
        unprivileged.reset();
        if (!marked) GTEST_SKIP() << "cannot mark files with chattr here";
        ASSERT_TRUE(setFileFlags(file.path, 0));
        EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
        EXPECT_EQ(r.kept, OutputFile::Kept::Protected);
        EXPECT_EQ(r.protection, m.problem);
        EXPECT_EQ(readFile(file.path), old);
        EXPECT_EQ(filesIn(file.folder), 1);
      }
    }
  }
}

// A file system that takes room only by lengthening the file (the call that takes it past the end
// refused): the copy in place lengthens the file with zeros before its first byte, which is a change
// of the file. Made read-only right after, the copy stops and gives the length back, and the file
// stays as it was; marked immutable right after, the length cannot be given back, so the file holds
// its old bytes and zeros, said, and the whole result is kept and named: never "kept unchanged".
TEST_F(OutputFinish, WhereRoomIsTakenByLengtheningTheFileALengthenedFileIsSaid) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  const std::string old = "old bytes, longer than the new ones";
  const std::string result = "a result longer than the old file it is written over";
  // Where the file system cuts a file marked immutable meanwhile, the length is given back all the
  // same and the file stays as it was; elsewhere it keeps the zeros, said.
  const bool givenBack = cutsImmutableFiles(dir.path());
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> act;  // false where the act cannot be made here
    OutputOutcome outcome;
    FileProblem protection;
    std::string after;
    bool lengthened;
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) { return true; }, OutputOutcome::Written, FileProblem::None, result, false},
      {"chmod a-w", [](const std::string& p) { return chmod(p.c_str(), 0444) == 0; }, OutputOutcome::KeptExisting,
       FileProblem::ReadOnlyFile, old, false},
      {"chattr +i", [](const std::string& p) { return setFileFlags(p, FS_IMMUTABLE_FL); }, OutputOutcome::KeptExisting,
       FileProblem::Immutable, givenBack ? old : old + std::string(result.size() - old.size(), '\0'), !givenBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SharedFile file(dir, true);
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    auto out = FileItem(file.path).createBinaryFile("test/kind");
    ASSERT_TRUE(out);
    out->write(result);
    bool lengthening = false, acted = false, could = true;
    OutputFile::Result r;
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{
          .refusing = [](const std::string& call, const std::string&) { return call == "fallocate" ? EOPNOTSUPP : 0; },
          .stepping =
              [&](const std::string& call, const std::string& p) {
                if (lengthening && !acted) {
                  acted = true;
                  const AsRoot root;
                  could = c.act(file.path);
                }
                lengthening = call == "posix_fallocate" && p == file.path;
              }});
      r = out->replace();
    }
    {
      const AsRoot root;
      setFileFlags(file.path, 0);
    }
    if (!could) GTEST_SKIP() << "cannot mark files with chattr here";
    EXPECT_TRUE(acted);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.protection, c.protection);
    EXPECT_EQ(r.lengthened, c.lengthened);
    EXPECT_EQ(readFile(file.path), c.after);
    EXPECT_EQ(r.resultKeptAt.empty(), !c.lengthened);
    if (c.lengthened) {
      EXPECT_EQ(readFile(r.resultKeptAt), result);
      EXPECT_NE(r.resultKeptAt.find("/.wendrake-result-"), std::string::npos) << r.resultKeptAt;
    }
    EXPECT_EQ(filesIn(file.folder), c.lengthened ? 2 : 1);
  }
}

// On a file system of whole-second times, another program's act within the second of a file's last
// write leaves its times as they were. A file converted in its own place a moment after it was written,
// and written over in place (another user's file), is looked at before the copy first changes it (the
// lengthening for room, where the file system takes room only so, as ext3 does; else its first byte):
// its bytes are compared (what it held before the copy's own zeros), and the look ends with its marks
// and permissions. With no other program, the file is written; a rewrite at the same length, a mark or
// a write bit taken away at any step up to that look's last call keeps the other program's file, said.
TEST_F(OutputFinish, OnWholeSecondTimesWhatAnotherProgramDoesBeforeTheCopyInPlaceFirstChangesItsInputIsSeen) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  const std::string old = "old bytes, longer than the new ones";
  const std::string theirs = "their text, as long as the old!!!!!";
  ASSERT_EQ(old.size(), theirs.size());
  struct Way {
    const char* name;
    std::string result;
    bool lengthens;  // room only by lengthening the file
  };
  const Way ways[] = {{"cut to a shorter result", "new", false},
                      {"lengthened for a longer result", "a result longer than the old file it is written over", true}};
  const ActCase acts[] = {{"rewritten at the same length", Act::Rewrite},
                          {"chattr +a", Act::MarkAppendOnly},
                          {"chattr +i", Act::MarkImmutable},
                          {"chmod a-w", Act::Protect}};
  // Runs the conversion with the act before the step `actAt` (none where it is -1): the steps, the
  // result, the file's bytes afterwards and the files in its folder.
  struct Run {
    std::vector<Step> steps;
    OutputFile::Result r;
    std::string after;
    int files = 0;
  };
  // A rewrite at the same length is told by its bytes within the second the file was written in; where
  // the second turned before it (a busy machine), its modification time moved, and it is said so.
  const auto rewriteSaid = [](InputChange change) {
    return change == InputChange::Contents || change == InputChange::Modified;
  };
  for (const Way& way : ways) {
    for (const ActCase& a : acts) {
      SCOPED_TRACE(std::string(a.name) + ", " + way.name);
      auto convert = [&](int actAt, Run& run) {
        const SharedFile file(dir, true);
        {
          const SystemCallHooks coarse(SystemCallHooks::Hooks{
              .refusing = [&](const std::string& call,
                              const std::string&) { return way.lengthens && call == "fallocate" ? EOPNOTSUPP : 0; },
              .wholeSecondTimes = [&](const std::string& p) { return p == file.path; },
              .stepping =
                  [&](const std::string& call, const std::string& p) {
                    if (static_cast<int>(run.steps.size()) == actAt) {
                      const AsRoot root;
                      struct stat st {};
                      ASSERT_EQ(stat(file.path.c_str(), &st), 0);
                      if (a.act == Act::Rewrite) {
                        // Within the same second, which leaves the times a whole-second file system keeps.
                        writeFile(file.path, theirs);
                        const timespec times[2] = {st.st_atim, st.st_mtim};
                        ASSERT_EQ(utimensat(AT_FDCWD, file.path.c_str(), times, 0), 0);
                      } else {
                        actOn(a.act, file.path);
                      }
                    }
                    run.steps.push_back({call, p});
                  }});
          WithoutRootRights unprivileged;
          if (!unprivileged.ok()) return;
          auto in = FileItem(file.path).openForReading();
          ASSERT_TRUE(in);
          in->keepContentCheck();
          ASSERT_TRUE(in->inputState()->notedBytes()) << "written a moment ago, on whole-second times";
          auto out = FileItem(file.path).createBinaryFile("test/kind");
          ASSERT_TRUE(out);
          out->addInput(*in);
          out->write(way.result);
          run.r = out->replace();
        }
        const AsRoot root;
        setFileFlags(file.path, 0);
        run.after = readFile(file.path);
        run.files = filesIn(file.folder);
      };
      Run plain;
      convert(-1, plain);
      if (plain.steps.empty()) GTEST_SKIP() << "cannot give up root's rights";
      ASSERT_EQ(plain.r.outcome, OutputOutcome::Written);
      ASSERT_TRUE(plain.r.inPlace);
      ASSERT_EQ(plain.after, way.result);
      ASSERT_EQ(plain.files, 1);
      // The copy's first change of the file and its first byte; the look before each ends with one
      // call, the one window left for what no time tells.
      const std::string path = dir.file("shared/map");
      const int firstByte = commitStep(plain.steps, path);
      int firstChange = 0;
      while (firstChange < firstByte && !(plain.steps[size_t(firstChange)].path == path &&
                                          plain.steps[size_t(firstChange)].call == "posix_fallocate"))
        ++firstChange;
      ASSERT_GE(firstChange, 1);
      ASSERT_EQ(plain.steps[size_t(firstChange) - 1].call, "statx");
      ASSERT_EQ(plain.steps[size_t(firstByte) - 1].call, "statx");
      // From the finish's own flush of the result on: the conversion read the file before.
      int from = 0;
      while (from < firstByte && !(plain.steps[size_t(from)].call == "fsync" && isTemporary(plain.steps[size_t(from)].path)))
        ++from;
      // A mark made once the file is lengthened is said with the zeros it keeps (below); a rewrite is
      // told up to the first byte.
      const int until = a.act == Act::Rewrite ? firstByte - 1 : firstChange - 1;
      for (int k = from; k < until; ++k) {
        SCOPED_TRACE("the act before " + plain.steps[size_t(k)].call + " " + plain.steps[size_t(k)].path +
                     ", step " + std::to_string(k));
        Run run;
        convert(k, run);
        EXPECT_EQ(run.r.outcome, OutputOutcome::KeptExisting);
        if (a.act != Act::Rewrite) {
          EXPECT_EQ(run.after, old);
          if (run.r.kept == OutputFile::Kept::Degraded) {
            // Where the second turned since the file was written, its change time tells the input's
            // own looks, which say it.
            ASSERT_EQ(run.r.inputs.size(), 1u);
            EXPECT_TRUE(run.r.inputs[0].change == InputChange::Attributes ||
                        run.r.inputs[0].change == InputChange::Permissions);
          } else {
            EXPECT_EQ(run.r.kept, OutputFile::Kept::Protected);
            EXPECT_EQ(run.r.protection, a.act == Act::MarkAppendOnly  ? FileProblem::AppendOnly
                                        : a.act == Act::MarkImmutable ? FileProblem::Immutable
                                                                      : FileProblem::ReadOnlyFile);
          }
          EXPECT_FALSE(run.r.lengthened);
          EXPECT_EQ(run.files, 1);
          continue;
        }
        if (run.r.lengthened) {
          // Rewritten once the look before the lengthening had ended: seen before the first byte, and
          // said as written over the lengthened file (made right before the lengthening, the copy's
          // zeros stay behind the other program's text), with the whole result kept.
          EXPECT_EQ(run.r.kept, OutputFile::Kept::Rewritten);
          // Before the lengthening (once its look had compared the bytes), only the bytes tell it, and the
          // zeros follow them: said so.
          EXPECT_EQ(run.r.rewrittenBeforeLengthening, k <= firstChange);
          if (k <= firstChange) {
            EXPECT_EQ(run.after, theirs + std::string(way.result.size() - theirs.size(), '\0'));
          }
          ASSERT_EQ(run.r.inputs.size(), 1u);
          EXPECT_TRUE(rewriteSaid(run.r.inputs[0].change)) << int(run.r.inputs[0].change);
          EXPECT_EQ(run.after.substr(0, theirs.size()), theirs);
          EXPECT_EQ(run.after.find_first_not_of('\0', theirs.size()), std::string::npos);
          EXPECT_EQ(readFile(run.r.resultKeptAt), way.result);
          continue;
        }
        EXPECT_EQ(run.after, theirs);
        ASSERT_EQ(run.r.inputs.size(), 1u);
        EXPECT_TRUE(rewriteSaid(run.r.inputs[0].change)) << int(run.r.inputs[0].change);
        EXPECT_EQ(run.files, 1);
      }
    }
  }
}

// On a file system of whole-second times that takes room only by lengthening the file (ext3), another
// program's append just past the old end, right before the lengthening, keeps the file's time, and the
// lengthening leaves the length the result needs all the same: only the bytes tell it, and no zeros
// follow the old bytes at once, as after a rewrite made before. No look can place it before or after
// the lengthening, so it is said by what the file holds.
TEST_F(OutputFinish, OnWholeSecondTimesAnAppendRightBeforeTheLengtheningIsSaidByWhatTheFileHolds) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  const std::string old = "old bytes, longer than the new ones";
  const std::string result = "a result longer than the old file it is written over";
  const SharedFile file(dir, true);
  OutputFile::Result r;
  bool acted = false;
  {
    const SystemCallHooks coarse(SystemCallHooks::Hooks{
        .refusing = [](const std::string& call, const std::string&) { return call == "fallocate" ? EOPNOTSUPP : 0; },
        .wholeSecondTimes = [&](const std::string& p) { return p == file.path; },
        .stepping =
            [&](const std::string& call, const std::string& p) {
              if (acted || call != "posix_fallocate" || p != file.path) return;
              acted = true;
              const AsRoot root;
              struct stat st {};
              ASSERT_EQ(stat(file.path.c_str(), &st), 0);
              writeFile(file.path, old + "++");
              const timespec times[2] = {st.st_atim, st.st_mtim};
              ASSERT_EQ(utimensat(AT_FDCWD, file.path.c_str(), times, 0), 0);
            }});
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    auto in = FileItem(file.path).openForReading();
    ASSERT_TRUE(in);
    in->keepContentCheck();
    auto out = FileItem(file.path).createBinaryFile("test/kind");
    ASSERT_TRUE(out);
    out->addInput(*in);
    out->write(result);
    r = out->replace();
  }
  ASSERT_TRUE(acted);
  EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
  EXPECT_EQ(r.kept, OutputFile::Kept::Rewritten);
  EXPECT_TRUE(r.lengthened);
  EXPECT_FALSE(r.rewrittenBeforeLengthening);
  EXPECT_TRUE(r.rewrittenAroundLengthening);
  EXPECT_EQ(readFile(file.path), old + "++" + std::string(result.size() - old.size() - 2, '\0'));
  EXPECT_EQ(readFile(r.resultKeptAt), result);
}

// A temporary file takes the name that says what it is about to hold before it holds it: the only whole
// result before the copy over a file in place, one side of the exchange before the exchange. Where it
// cannot take that name (a full disk whose folder cannot grow, a folder made read-only, no free name),
// or that name cannot reach the disk, the step does not happen: the file stays as it was, no temporary
// file is left to be misread, and the disk's reason is said.
TEST_F(OutputFinish, WhereTheTemporaryCannotTakeTheNameThatSaysWhatItHoldsTheStepDoesNotHappen) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  struct Case {
    const char* name;
    bool inPlace;
    const char* call;  // refused where its path is the folder or starts with `prefix`
    const char* prefix;
    int error;
    FileProblem said;
  };
  const Case cases[] = {
      {"in place, the whole result's name: disk full", true, "renameat2", "/.wendrake-result-", ENOSPC,
       FileProblem::DiskFull},
      {"in place, the whole result's name: folder made read-only", true, "renameat2", "/.wendrake-result-", EACCES,
       FileProblem::FolderNotWritable},
      {"in place, the whole result's name: not flushed", true, "fsync", nullptr, EIO, FileProblem::IOError},
      {"by an exchange, the swap name: disk full", false, "renameat2", "/.wendrake-swap-", ENOSPC,
       FileProblem::DiskFull},
      {"by an exchange, the swap name: folder made read-only", false, "renameat2", "/.wendrake-swap-", EPERM,
       FileProblem::FolderNotWritable},
      {"by an exchange, no free swap name", false, "renameat2", "/.wendrake-swap-", EEXIST, FileProblem::NoFreeName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SharedFile file(dir, c.inPlace);
    std::optional<WithoutRootRights> unprivileged;
    auto out = outputOver(file, c.inPlace, unprivileged, "new");
    if (!out) GTEST_SKIP() << "cannot give up root's rights";
    OutputFile::Result r;
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = [&](const std::string& call, const std::string& at) {
        const bool there = c.prefix ? at.find(c.prefix) != std::string::npos : at == file.folder;
        return call == c.call && there ? c.error : 0;
      }});
      r = out->replace();
    }
    unprivileged.reset();
    EXPECT_EQ(r.outcome, OutputOutcome::Failed);
    EXPECT_EQ(r.error.problem, c.said);
    if (c.said == FileProblem::FolderNotWritable) {
      EXPECT_EQ(r.error.path, file.folder);
    }
    EXPECT_TRUE(r.fileStands);
    EXPECT_EQ(r.resultKeptAt, "");
    EXPECT_EQ(r.leftovers, std::vector<OutputFile::Leftover>{});
    EXPECT_EQ(readFile(file.path), "old bytes, longer than the new ones");
    EXPECT_EQ(filesIn(file.folder), 1);
  }
}

// A copy in place that finished in a folder its owner made read-only meanwhile cannot remove its
// temporary file, which holds a copy of the whole result: it is named, never left unexplained.
TEST_F(OutputFinish, ATemporaryFileAFinishedCopyInPlaceCannotRemoveIsNamed) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  const SharedFile file(dir, true);
  std::optional<WithoutRootRights> unprivileged;
  auto out = outputOver(file, true, unprivileged, "new");
  if (!out) GTEST_SKIP() << "cannot give up root's rights";
  OutputFile::Result r;
  {
    bool made = false;
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string& at) {
      if (made || call != "pwrite" || at != file.path) return;
      made = true;
      const AsRoot root;
      ASSERT_EQ(chmod(file.folder.c_str(), 0555), 0);
    }});
    r = out->replace();
  }
  unprivileged.reset();
  ASSERT_EQ(chmod(file.folder.c_str(), 0777), 0);
  EXPECT_EQ(r.outcome, OutputOutcome::Written);
  EXPECT_TRUE(r.inPlace);
  EXPECT_EQ(readFile(file.path), "new");
  ASSERT_EQ(r.leftovers.size(), 1u);
  const OutputFile::Leftover& left = r.leftovers[0];
  EXPECT_NE(left.path.find("/.wendrake-result-"), std::string::npos) << left.path;
  EXPECT_EQ(left.holds, OutputFile::Leftover::Holds::CopyOfResult);
  EXPECT_EQ(left.of, file.path);
  EXPECT_EQ(left.why.problem, FileProblem::FolderNotWritable);
  EXPECT_EQ(readFile(left.path), "new");
  EXPECT_EQ(filesIn(file.folder), 2);
}

// A file removed and made again under the name during the run (rm then cp, a checkout) is not the
// file that stood, though ext4 gives it the freed number back: it stays, by an exchange and in place.
TEST_F(OutputFinish, AFileRemovedAndMadeAgainIsNotTheFileThatStood) {
  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "by an exchange");
    const SharedFile file(dir, inPlace);
    std::optional<WithoutRootRights> unprivileged;
    auto out = outputOver(file, inPlace, unprivileged, "new");
    if (!out && inPlace) GTEST_SKIP() << "cannot give up root's rights";
    ASSERT_TRUE(out);
    {
      const AsRoot root;
      ASSERT_EQ(unlink(file.path.c_str()), 0);
      writeFile(file.path, "theirs");
      if (inPlace) {
        ASSERT_EQ(chown(file.path.c_str(), SharedFile::kOther, SharedFile::kUsers), 0);
      }
      ASSERT_EQ(chmod(file.path.c_str(), 0664), 0);
    }
    const OutputFile::Result r = out->replace();
    unprivileged.reset();
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    EXPECT_EQ(r.kept, OutputFile::Kept::Replaced);
    EXPECT_EQ(readFile(file.path), "theirs");
    EXPECT_EQ(filesIn(file.folder), 1);
  }
}

// What the disk refuses says what stands under the name at the end: a file removed during the run
// whose new file the full disk refused leaves nothing, said; a copy in place that fills the disk part
// way leaves the file written over in part, and the whole result named.
TEST_F(OutputFinish, AFullDiskSaysWhatStandsUnderTheNameAtTheEnd) {
  const std::string path = dir.file("map");
  writeFile(path, "old");
  auto out = create("map");
  ASSERT_TRUE(out);
  out->write(std::string("new"));
  ASSERT_EQ(unlink(path.c_str()), 0);
  OutputFile::Result r;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.writing = [](const std::string& p) { return isTemporary(p) ? ENOSPC : 0; }});
    r = out->replace();
  }
  EXPECT_EQ(r.outcome, OutputOutcome::Failed);
  EXPECT_FALSE(r.fileStands);
  EXPECT_TRUE(r.stoodRemoved);
  EXPECT_FALSE(fileExists(path));
  EXPECT_EQ(filesIn(dir.path()), 0);

  const AlsoInGroup users(SharedFile::kUsers);
  ASSERT_TRUE(users.ok);
  const SharedFile file(dir, true);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  auto big = FileItem(file.path).createBinaryFile("test/kind");
  ASSERT_TRUE(big);
  const std::string result(3 << 20, 'r');
  big->write(result);
  int writes = 0;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.writing = [&](const std::string& p) {
      return p == file.path && ++writes == 2 ? ENOSPC : 0;
    }});
    r = big->replace();
  }
  EXPECT_EQ(r.outcome, OutputOutcome::Failed);
  EXPECT_TRUE(r.fileStands);
  EXPECT_EQ(r.error.problem, FileProblem::DiskFull);
  ASSERT_FALSE(r.resultKeptAt.empty());
  EXPECT_EQ(readFile(r.resultKeptAt), result);
  EXPECT_EQ(readFile(file.path).substr(0, 1 << 20), result.substr(0, 1 << 20));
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
  // The file converted in its own place after another program rewrote it: kept, said as `change`.
  auto convertRewritten = [&](BinaryStream& in, InputChange change) {
    auto out = FileItem(path).createBinaryFile("test/kind");
    ASSERT_TRUE(out);
    out->addInput(in);
    out->write(in.read(100));
    const OutputFile::Result r = out->replace();
    EXPECT_EQ(r.outcome, OutputOutcome::KeptExisting);
    ASSERT_EQ(r.inputs.size(), 1u);
    EXPECT_EQ(r.inputs[0].change, change);
    EXPECT_EQ(readFile(path), "another's texts\r");
  };
  bool sameTimes = false;
  for (int attempt = 0; attempt < 5 && !sameTimes; ++attempt) {
    writeFile(path, "the user's text\r");
    auto in = FileItem(path).openForReading();
    ASSERT_TRUE(in);
    in->keepContentCheck();
    const std::optional<FileStamp> opened = stampOfPath(path);
    writeFile(path, "another's texts\r");
    sameTimes = stampOfPath(path) == opened;
    convertRewritten(*in, sameTimes ? InputChange::Contents : InputChange::Modified);
  }
  EXPECT_TRUE(sameTimes) << "no rewrite came within the second";

  // A rewrite that sets the modification time back (as a copy that keeps times does) in a later
  // second moves the change time alone: the bytes tell it from a touch of the permissions or
  // attributes, which it would otherwise be said as.
  {
    writeFile(path, "the user's text\r");
    auto in = FileItem(path).openForReading();
    ASSERT_TRUE(in);
    in->keepContentCheck();
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The system's clock for file times may lag the wall clock by a tick.
    while (time(nullptr) <= st.st_ctim.tv_sec) usleep(10000);
    usleep(20000);
    writeFile(path, "another's texts\r");
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    convertRewritten(*in, InputChange::Contents);
  }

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
    ASSERT_EQ(r.leftovers.size(), c.unlink == 0 ? 0u : 1u);
    if (c.unlink != 0) {
      // The name came by a hard link: the temporary name is a second name of the result.
      EXPECT_EQ(r.leftovers[0].holds, OutputFile::Leftover::Holds::SecondName);
      EXPECT_EQ(r.leftovers[0].of, path);
      EXPECT_EQ(readFile(r.leftovers[0].path), "new");
      EXPECT_EQ(unlink(r.leftovers[0].path.c_str()), 0);
    }
    EXPECT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(filesIn(dir.path()), 0);
  }
}

}  // namespace
}  // namespace wendrake
