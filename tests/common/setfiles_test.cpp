// The set writer finishes a set's files in batches, and keeps every promise that finishing one file
// at a time kept: a flush the disk refuses is never dropped, the files read before an input changed
// are written, a batch fits the descriptors the process has, a full disk first frees what the batch
// holds, and a file the set itself wrote is never another program's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "platform/io/dialogs.h"
#include "platform/io/filewords.h"
#include "support/disks.h"
#include "support/macfixtures.h"
#include "support/refusedmemory.h"
#include "support/systemcallhooks.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using test::FailingDisk;
using test::readFile;
using test::roomOf;
using test::SmallDisk;
using test::SystemCallHooks;
using test::TempDir;
using test::WithoutRootRights;
using test::writeFile;
namespace fs = std::filesystem;

const std::string kPartlyOld = " (where an earlier run left files of those names, the set there is now partly old).";

// The names of a set of `count` files.
std::vector<std::string> namesOf(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("f" + std::to_string(1000 + i).substr(1) + ".tga");
  return names;
}

// The bytes a run writes as the file `index` of its set, `size` of them.
std::string imageBytes(size_t index, size_t size = 64) {
  std::string bytes = "new " + std::to_string(index) + " ";
  bytes.resize(size, char('a' + index % 26));
  return bytes;
}

// The number of descriptors this process holds.
int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the listing's own
}

class SetWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    FileTypes::_Initialize();
    // Reachable and writable for the user "nobody" the unprivileged cases run as.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    fs::create_directory(folder());
    ASSERT_EQ(chmod(folder().c_str(), 0777), 0);
    writeFile(input(), std::string(4096, 'i'));
    ASSERT_EQ(chmod(input().c_str(), 0666), 0);
  }
  // The set's folder: "set" in the test's folder, unless a test gives another.
  std::string folder() const { return setFolder.empty() ? dir.file("set") : setFolder; }
  std::string input() const { return dir.file("in"); }
  std::string at(const std::string& name) const { return folder() + "/" + name; }
  // A set of one degraded file "a" made from `in`; with `refused`, memory refused at that allocation
  // after its last byte (`came`: whether the refusal came). Whether the set ended as it should.
  bool writeDegraded(BinaryStream& in, DegradedFiles& degraded, int64_t refused = 0, bool* came = nullptr) {
    SetFiles set(ctx, 1);
    auto out = set.create(FileItem(at("a")), "image/x-targa", {&in});
    if (!out) return false;
    out->write(imageBytes(0));
    std::optional<test::RefusedMemory> memory;
    if (refused > 0) memory.emplace(refused);
    bool ended = false;
    try {
      ended = set.add(std::move(out), &degraded) && set.finish();
    } catch (const std::bad_alloc&) {
    }
    if (came) *came = memory && memory->refused();
    return ended;
  }

  // The set's folder made anew, holding files of an earlier run under the names `earlier`.
  void emptyFolder(const std::vector<std::string>& earlier) {
    fs::remove_all(folder());
    fs::create_directory(folder());
    earlierSet(earlier);
  }

  // Files of an earlier run under the names.
  void earlierSet(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      writeFile(at(name), "earlier " + name);
      ASSERT_EQ(chmod(at(name).c_str(), 0666), 0);
    }
  }

  // That the first `written` of the files `names` hold their new images, and the others what stood
  // before: the earlier set's files, or none.
  void expectSet(const std::vector<std::string>& names, size_t written, bool overEarlier) const {
    for (size_t i = 0; i < names.size(); ++i) {
      if (i < written)
        EXPECT_EQ(readFile(at(names[i])), imageBytes(i)) << names[i];
      else if (overEarlier)
        EXPECT_EQ(readFile(at(names[i])), "earlier " + names[i]) << names[i];
      else
        EXPECT_FALSE(fs::exists(at(names[i]))) << names[i];
    }
  }

  // Writes the files `names` as one set, each of `size` bytes read from the input, as an engine does;
  // `whileRead(i)` runs once file i's bytes are written, before it is handed to the set. What the
  // last call of the set returned: false where the run stopped.
  bool writeSet(const std::vector<std::string>& names, const std::function<void(size_t)>& whileRead = {},
                size_t size = 64) {
    auto in = BinaryStream::openForReading(input());
    if (!in) return false;
    SetFiles set(ctx, int64_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      auto out = set.create(FileItem(at(names[i])), "image/x-targa", {in.get()});
      if (!out) return false;
      in->setPosition(0);
      in->read(16);
      out->write(imageBytes(i, size));
      if (whileRead) whileRead(i);
      if (!set.add(std::move(out))) return false;
    }
    return set.finish();
  }

  // Writes the files `names` as one set (see writeSet) as the user "nobody", whose folder the set's is,
  // on a disk that refuses the batch's flush and, at that flush, takes away the writing of the folder,
  // as a disk gone read-only after an error does; `writing` may refuse writes into the files too. What
  // writeSet returned; nothing where root's rights cannot be given up.
  std::optional<bool> writeSetAsItsDiskGoesReadOnly(const std::vector<std::string>& names,
                                                    SystemCallHooks::FailingHook writing = {}) {
    EXPECT_EQ(chown(folder().c_str(), 65534, 65534), 0);
    std::optional<bool> ran;
    {
      WithoutRootRights unprivileged;
      if (!unprivileged.ok()) return std::nullopt;
      const SystemCallHooks hooks(SystemCallHooks::Hooks{
          .writing = std::move(writing),
          .refusing = [](const std::string& call, const std::string&) { return call == "syncfs" ? EIO : 0; },
          .stepping =
              [this](const std::string& call, const std::string&) {
                if (call == "syncfs") {
                  EXPECT_EQ(chmod(folder().c_str(), 0555), 0);
                }
              }});
      ran = writeSet(names);
      EXPECT_EQ(chmod(folder().c_str(), 0777), 0);
    }
    return ran;
  }

  // The flushes and namings of a run, in order, each as "call:what" (the set's folder as "folder", a
  // temporary file as "temp", a file of the set by its name).
  std::function<void(const std::string&, const std::string&)> tracing(std::string& trace) {
    return [this, &trace](const std::string& call, const std::string& path) {
      if (call != "syncfs" && call != "fsync" && call != "renameat2") return;
      const std::string what = path == folder() ? "folder"
                               : path.find("/.wendrake-") != std::string::npos
                                   ? "temp"
                                   : fs::path(path).filename().string();
      trace += (trace.empty() ? "" : " ") + call + ":" + what;
    };
  }

  TempDir dir;
  std::string setFolder;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
};

// The disk refuses a batch's flush of its file system, or the flush of its folder once the batch took
// its names, where each file's own flush would pass: none of that batch is counted, a refused batch
// takes no name (over an earlier file or new), and no file takes a flush of its own after it, which
// would prove nothing. The run stops there, naming the disk's error and counting only the batches
// before it. The flush of the batch goes through a temporary file of it; that of the folder through
// the folder the outputs hold.
TEST_F(SetWriter, ABatchTheDiskRefusedIsNeitherNamedNorCounted) {
  const size_t batch = SetFiles::kBatchFiles;
  const std::vector<std::string> names = namesOf(batch + 6);
  struct Case {
    const char* what;
    const char* call;  // the flush refused: "syncfs" (the batch's), "fsync" (the folder's)
    int refused;       // which of them, from 0
    bool overEarlier;
  };
  const Case cases[] = {
      {"the first batch's flush, a new set", "syncfs", 0, false},
      {"the second batch's flush, over an earlier set", "syncfs", 1, true},
      {"the first batch's folder flush, over an earlier set", "fsync", 0, true},
      {"the second batch's folder flush, a new set", "fsync", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    emptyFolder(c.overEarlier ? names : std::vector<std::string>{});
    std::string trace;
    int flushes = 0;
    bool ran = true;
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{
          .refusing =
              [&](const std::string& call, const std::string&) {
                return call == c.call && flushes++ == c.refused ? EIO : 0;
              },
          .stepping = tracing(trace)});
      ran = writeSet(names);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(trace.find("fsync:temp"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("syncfs:folder"), std::string::npos) << trace;
    // The batches before the refused one are written; a batch whose names may be lost took them all the
    // same, where the refused flush of a batch left its names as they were.
    const size_t counted = size_t(c.refused) * batch;
    const size_t named = std::string(c.call) == "fsync" ? counted + batch : counted;
    const size_t last = std::min(names.size(), counted + batch) - 1;
    const std::string files = "the set's next " + std::to_string(last - counted + 1) + " files, \"" +
                              at(names[counted]) + "\" to \"" + at(names[last]) + "\"";
    // A batch that took its names whose folder's flush failed stands in the folder, said as such.
    const size_t unsure = std::min(names.size(), named) - counted, rest = names.size() - counted - unsure;
    const std::string others = "; the other " + std::to_string(rest) + " were not";
    const std::string mayBeLost = " took their names but may be lost after a restart, as said above";
    std::string howFar;
    if (unsure == 0)
      howFar = counted == 0 ? "None of the set's " + std::to_string(names.size()) + " files was written before the run stopped."
                            : std::to_string(counted) + " of the set's " + std::to_string(names.size()) +
                                  " files were written before the run stopped" + others + kPartlyOld;
    else
      howFar = (counted == 0 ? "None of the set's " + std::to_string(names.size()) +
                                   " files was written for sure before the run stopped: " + std::to_string(unsure)
                             : std::to_string(counted) + " of the set's " + std::to_string(names.size()) +
                                   " files were written before the run stopped, and " + std::to_string(unsure) +
                                   " more") +
               mayBeLost + (rest == 0 ? "." : others + " written" + kPartlyOld);
    if (std::string(c.call) == "syncfs")
      EXPECT_EQ(dialogs.messages,
                std::vector<std::string>{
                    "could not write " + files +
                    ": the flush that was to carry them to the disk failed (the disk reported an input/output "
                    "error), so none of them is sure to be on it. None of them was written" +
                    (c.overEarlier ? ": the files under their names were kept unchanged." : ".") + " " + howFar});
    else
      EXPECT_EQ(dialogs.messages,
                std::vector<std::string>{
                    "The names of " + files + ", may not have reached the disk: the folder \"" + folder() +
                    "\" could not be flushed (the disk reported an input/output error), so after a restart they may "
                    "be missing" +
                    (c.overEarlier ? ", or the files that stood there before may stand there again; temporary "
                                     "files beside them, named \".wendrake-\" or \".wendrake-swap-\" and six letters,"
                                   : "; temporary files beside them, named \".wendrake-\" and six letters,") +
                    " may then hold them whole, each under a name of its own. They are not counted as written. " + howFar});
    expectSet(names, named, c.overEarlier);
    // Nothing is left behind: a refused batch's temporary files go.
    for (const auto& entry : fs::directory_iterator(folder()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".wendrake-")) << entry.path();
  }
}

// A set over an earlier set whose files have another mode and an attribute of their own: each new file
// takes them before the batch's flush carries its bytes to the disk, so that flush carries them too,
// and no mode, owner or attribute of a file of the set changes after it. Each file has them in the end.
TEST_F(SetWriter, ReplacingFilesTakeWhatTheOldFilesAreBeforeTheBatchsFlush) {
  const std::vector<std::string> names = namesOf(5);
  emptyFolder(names);
  const char* const attribute = "user.wendrake.test";
  bool attributes = true;
  for (const std::string& name : names) {
    ASSERT_EQ(chmod(at(name).c_str(), 0640), 0);
    attributes = attributes && setxattr(at(name).c_str(), attribute, name.data(), name.size(), 0) == 0;
  }
  int flushes = 0;
  std::vector<std::string> afterFlush;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string& p) {
      if (call == "syncfs") ++flushes;
      else if (flushes > 0 && (call == "fchmod" || call == "fchown" || call == "fsetxattr" || call == "fremovexattr"))
        afterFlush.push_back(call + " " + p);
    }});
    EXPECT_TRUE(writeSet(names));
  }
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(afterFlush, std::vector<std::string>{});
  expectSet(names, names.size(), true);
  for (const std::string& name : names) {
    struct stat st {};
    ASSERT_EQ(stat(at(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    if (!attributes) continue;
    char value[64] = {};
    const ssize_t size = getxattr(at(name).c_str(), attribute, value, sizeof value);
    EXPECT_EQ(std::string(value, size_t(std::max<ssize_t>(size, 0))), name);
  }
}

// On a disk that refuses writes from the start, another program flushes the disk (sync -f) right
// before the batch's own flush and meets the error of the batch's refused writes first. The batch's
// flush goes through a temporary file of the batch, open since before its first write, and is told it
// all the same: none of the batch is written, and a restart finds the earlier set as it was, or none.
TEST_F(SetWriter, AWriteErrorAnotherProgramsFlushMetFirstStillStopsTheBatch) {
  const std::vector<std::string> names = namesOf(20);
  for (const bool overEarlier : {false, true}) {
    SCOPED_TRACE(overEarlier ? "over an earlier set" : "a new set");
    dialogs.messages.clear();
    FailingDisk disk(dir.file(overEarlier ? "over" : "new"));
    if (!disk.unavailable().empty()) GTEST_SKIP() << "no disk that refuses writes here: " << disk.unavailable();
    setFolder = disk.root() + "/set";
    fs::create_directory(folder());
    if (overEarlier) earlierSet(names);
    ASSERT_TRUE(disk.fill());
    int otherFlush = 0;  // what the other program's flush met
    size_t writes = 0;
    bool ran = true;
    {
      // Right after the last file's bytes left for the file (each file's one write), before anything
      // else of the set.
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string&) {
        if (writes == names.size() && otherFlush == 0) {
          const int other = ::open(disk.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          otherFlush = syncfs(other) == 0 ? -1 : errno;
          ::close(other);
        }
        if (call == "pwrite") ++writes;
      }});
      ran = writeSet(names);
    }
    ASSERT_GT(otherFlush, 0) << "the other program's flush met no error: the disk took the writes";
    EXPECT_FALSE(ran);
    // The disk says its store is full, or that it could not write, as it likes.
    const auto said = [&](int error) {
      return std::vector<std::string>{
          "could not write the set's next 20 files, \"" + at(names.front()) + "\" to \"" + at(names.back()) +
          "\": the flush that was to carry them to the disk failed (" + problemReason(fileErrorOf(error)) +
          "), so none of them is sure to be on it. None of them was written" +
          (overEarlier ? ": the files under their names were kept unchanged." : ".") +
          " None of the set's 20 files was written before the run stopped."};
    };
    EXPECT_TRUE(dialogs.messages == said(ENOSPC) || dialogs.messages == said(EIO))
        << testing::PrintToString(dialogs.messages);
    ASSERT_TRUE(disk.remount());
    expectSet(names, 0, overEarlier);
  }
}

// A run killed at a batch's flush, new or over an earlier set, leaves under the names what stood there
// (the batches before took theirs), and beside them only temporary files of ".wendrake-" and six
// letters, each a whole image whose name is lost: what the README's advice deletes.
TEST_F(SetWriter, ARunKilledAtABatchsFlushLeavesOnlyTemporaryFilesOfSixLetters) {
  const size_t batch = SetFiles::kBatchFiles;
  const std::vector<std::string> names = namesOf(batch + 10);
  for (const bool overEarlier : {false, true}) {
    for (const int killedAt : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (overEarlier ? "over an earlier set" : "a new set") << ", killed at flush "
                                      << killedAt);
      emptyFolder(overEarlier ? names : std::vector<std::string>{});
      const pid_t child = fork();
      ASSERT_GE(child, 0) << std::strerror(errno);
      if (child == 0) {
        int flushes = 0;
        const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string&) {
          if (call == "syncfs" && flushes++ == killedAt) raise(SIGKILL);
        }});
        writeSet(names);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      const size_t named = size_t(killedAt) * batch;
      size_t leftovers = 0;
      for (const auto& entry : fs::directory_iterator(folder())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(".wendrake-")) continue;
        ++leftovers;
        EXPECT_EQ(name.size(), std::string(".wendrake-").size() + 6) << name;
        EXPECT_TRUE(readFile(entry.path()).starts_with("new ")) << name;
      }
      EXPECT_EQ(leftovers, std::min(batch, names.size() - named));
      expectSet(names, named, overEarlier);
    }
  }
}

// A folder the user may write but not list cannot be opened to be flushed: the batch's flush goes
// through a temporary file of it, and the names reach the disk through the same file, held past its
// naming. Where that flush of the names is refused, the message says that the batch's names may not
// have reached the disk, and the run stops without counting them, never saying nothing.
TEST_F(SetWriter, InAFolderThatCannotBeListedTheNamesReachTheDiskThroughAFileInIt) {
  const std::vector<std::string> names = namesOf(3);
  ASSERT_EQ(chmod(folder().c_str(), 0333), 0);
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the flush of the names refused" : "flushes allowed");
    dialogs.messages.clear();
    std::string trace;
    bool ran = false;
    {
      WithoutRootRights unprivileged;
      if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
      const SystemCallHooks hooks(SystemCallHooks::Hooks{
          .refusing =
              [&](const std::string& call, const std::string& path) {
                return refused && call == "syncfs" && path.find("/.wendrake-") == std::string::npos ? EIO : 0;
              },
          .stepping = tracing(trace)});
      ran = writeSet(names);
    }
    // The folder refuses its flush; the first temporary file, now named, carries the names.
    EXPECT_EQ(trace, "syncfs:temp renameat2:" + names[0] + " renameat2:" + names[1] + " renameat2:" + names[2] +
                         " fsync:folder syncfs:" + names[0]);
    EXPECT_EQ(ran, !refused);
    if (!refused) {
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{});
    } else {
      EXPECT_EQ(dialogs.messages,
                std::vector<std::string>{
                    "The names of the set's next 3 files, \"" + at(names[0]) + "\" to \"" + at(names[2]) +
                    "\", may not have reached the disk: neither the folder \"" + folder() +
                    "\" nor its file system could be flushed (the disk reported an input/output error), so after a "
                    "restart they may be missing; temporary files beside them, named \".wendrake-\" and six "
                    "letters, may then hold them whole, each under a name of its own. They are not counted as "
                    "written. None of the set's 3 files was written for sure before the run stopped: all 3 took "
                    "their names but may be lost after a restart, as said above."});
    }
    ASSERT_EQ(chmod(folder().c_str(), 0777), 0);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(readFile(at(names[i])), imageBytes(i)) << names[i];
    for (const std::string& name : names) fs::remove(at(name));
    ASSERT_EQ(chmod(folder().c_str(), 0333), 0);
  }
}

// Another program changes the input while the first, a middle or the last file of a batch is read:
// the files read before are written whole, as one file at a time wrote them, and the run stops at the
// file read while it changed: a new file takes its name all the same, an earlier one stays. The
// message counts what was written; where that is all of them, it says so.
TEST_F(SetWriter, FilesReadBeforeAnInputChangedAreWrittenAndTheRunStopsAtTheFileReadWhileItChanged) {
  const std::vector<std::string> names = namesOf(5);
  const std::string changed = "input file \"" + input() +
                              "\" changed while it was read: only its permissions, owner or group changed.";
  for (const bool overEarlier : {false, true}) {
    for (const size_t at : {size_t(0), size_t(2), size_t(4)}) {
      SCOPED_TRACE(testing::Message() << (overEarlier ? "over an earlier set" : "a new set") << ", changed at "
                                      << at);
      dialogs.messages.clear();
      ASSERT_EQ(chmod(input().c_str(), 0666), 0);
      emptyFolder(overEarlier ? names : std::vector<std::string>{});
      EXPECT_FALSE(writeSet(names, [&](size_t i) {
        if (i == at) {
          ASSERT_EQ(chmod(input().c_str(), 0644), 0);
        }
      }));
      const size_t written = overEarlier ? at : at + 1;
      const std::string howFar =
          written == names.size() ? "All 5 of the set's files were written, from an input that changed while the run "
                                    "read it."
          : written == 0 ? "None of the set's 5 files was written before the run stopped."
          : countAtSentenceStart(static_cast<int64_t>(written)) + " of the set's 5 files " +
                (written == 1 ? "was" : "were") +
                " written before the run stopped; " +
                (5 - written == 1 ? std::string("the other one was") : "the other " + std::to_string(5 - written) + " were") +
                " not" + kPartlyOld;
      EXPECT_EQ(dialogs.messages,
                std::vector<std::string>{changed + (overEarlier ? " The existing file \"" + this->at(names[at]) +
                                                                      "\" was kept unchanged."
                                                                : "") +
                                         " " + howFar});
      expectSet(names, written, overEarlier);
    }
  }
}

// A set of 200 files under a limit of 128 descriptors (soft and hard), new and over an earlier set:
// it runs to its end, and the batches leave room for the application's own descriptors. The limit is
// set in a child of the test, since a process without the right to raise its hard limit could not
// set it back.
TEST_F(SetWriter, ASetOfTwoHundredFilesRunsUnderALimitOf128Descriptors) {
  constexpr rlim_t kLimit = 128;
  if (openDescriptors() > 64) GTEST_SKIP() << "the test program holds " << openDescriptors() << " descriptors already";
  const std::vector<std::string> names = namesOf(200);
  const std::string report = dir.file("report");
  for (const bool overEarlier : {false, true}) {
    SCOPED_TRACE(overEarlier ? "over an earlier set" : "a new set");
    emptyFolder(overEarlier ? names : std::vector<std::string>{});
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      const struct rlimit lowered = {kLimit, kLimit};
      int most = 0;
      std::string said = setrlimit(RLIMIT_NOFILE, &lowered) == 0 ? "" : "setrlimit failed";
      bool ran = false;
      {
        const SystemCallHooks hooks(SystemCallHooks::Hooks{.creating = [&](const std::string&) {
          most = std::max(most, openDescriptors());
        }});
        ran = said.empty() && writeSet(names);
      }
      for (const std::string& message : dialogs.messages) said += message;
      writeFile(report, (ran ? "ran " : "stopped ") + std::to_string(most) + " " + said);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream said(readFile(report));
    std::string ran, rest;
    int most = 0;
    said >> ran >> most;
    std::getline(said, rest);
    EXPECT_EQ(ran + rest, "ran ");
    // Descriptors held while a file was created, the waiting files' among them.
    EXPECT_LE(most, int(kLimit) - 32);
    for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(readFile(at(names[i])), imageBytes(i)) << names[i];
  }
}

// A set over an earlier set on a disk with room for one image more than the set grows by, as one file
// at a time needed: the file that finds the disk full has the waiting files finished first, which
// frees their old images, and is written again. Images smaller than the stream's buffer find it full
// when handed to the set, larger ones while the engine writes them.
TEST_F(SetWriter, ADiskWithRoomForOneImageMoreThanTheSetGrowsByTakesTheWholeSet) {
  struct Case {
    size_t images;
    int64_t earlier;  // bytes of each image of the earlier set
    int64_t size;     // and of the new one
  };
  const Case cases[] = {{10, 150 << 10, 160 << 10}, {6, 300 << 10, 310 << 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.images << " images of " << c.size << " bytes");
    dialogs.messages.clear();
    fs::remove_all(folder());
    SmallDisk disk(folder(), "4m");
    if (!disk.mounted())
      GTEST_SKIP() << "no memory file system can be mounted here (" << std::strerror(disk.error())
                   << "); it takes root's rights";
    const std::vector<std::string> names = namesOf(c.images);
    for (const std::string& name : names) writeFile(at(name), std::string(size_t(c.earlier), 'e'));
    const int64_t growth = int64_t(c.images) * (roomOf(c.size) - roomOf(c.earlier));
    const int64_t room = growth + roomOf(c.size);
    ASSERT_GT(disk.free(), room);
    writeFile(at("filler"), std::string(size_t(disk.free() - room), 'x'));
    ASSERT_EQ(disk.free(), room);
    EXPECT_TRUE(writeSet(names, {}, size_t(c.size)));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{});
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_TRUE(readFile(at(names[i])) == imageBytes(i, size_t(c.size))) << names[i] << " does not hold its image";
  }
}

// Two files of one set reach one file: one name given twice, or two names that are links to one
// file. As one file at a time, the later replaces the earlier, and nothing is said: the set's own
// file is not another program's.
TEST_F(SetWriter, TwoFilesOfTheSetThatReachOneFileAreWrittenInTurn) {
  enum class Earlier { None, Files, HardLinks, Link };
  struct Case {
    const char* what;
    Earlier earlier;
    std::vector<std::string> names;
    std::vector<std::string> expected;  // what each of the names holds afterwards
  };
  const Case cases[] = {
      {"one name twice in a new set", Earlier::None, {"a", "b", "a"}, {imageBytes(2), imageBytes(1), imageBytes(2)}},
      {"one name twice over an earlier set", Earlier::Files, {"a", "a"}, {imageBytes(1), imageBytes(1)}},
      {"two names linked to one file", Earlier::HardLinks, {"a", "b"}, {imageBytes(0), imageBytes(1)}},
      {"a name that is a link to another", Earlier::Link, {"a", "b"}, {imageBytes(1), imageBytes(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.messages.clear();
    emptyFolder(c.earlier != Earlier::None ? std::vector<std::string>{"a"} : std::vector<std::string>{});
    if (c.earlier == Earlier::HardLinks) fs::create_hard_link(at("a"), at("b"));
    if (c.earlier == Earlier::Link) fs::create_symlink("a", at("b"));
    EXPECT_TRUE(writeSet(c.names));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{});
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(readFile(at(c.names[i])), c.expected[i]) << c.names[i];
    if (c.earlier == Earlier::Link) {
      EXPECT_TRUE(fs::is_symlink(at("b")));
    }
    if (c.earlier == Earlier::HardLinks) {
      EXPECT_FALSE(fs::equivalent(at("a"), at("b")));
    }
  }
}

// A degraded file of a set over an earlier file keeps that file, and is the engine's to report; where
// its temporary file cannot be removed (a folder made read-only, a disk gone read-only), the set names
// that file with what it holds, as it would for a whole one.
TEST_F(SetWriter, ATemporaryFileADegradedFileLeavesIsNamed) {
  emptyFolder({"a"});
  auto in = BinaryStream::openForReading(input());
  ASSERT_TRUE(in);
  DegradedFiles degraded;
  std::string left;
  {
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = [&](const std::string& call, const std::string& p) {
      if (call != "unlinkat" || p.find("/.wendrake-") == std::string::npos) return 0;
      left = p;
      return EROFS;
    }});
    EXPECT_TRUE(writeDegraded(*in, degraded));
  }
  EXPECT_EQ(degraded.kept, std::vector<std::string>{at("a")});
  EXPECT_EQ(readFile(at("a")), "earlier a");
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"The temporary file \"" + left +
                                                       "\" could not be removed (its disk is read-only) and can be "
                                                       "deleted: it holds the result for \"" + at("a") +
                                                       "\" made from an input that ended early or changed, which "
                                                       "was not put in place."});
  EXPECT_EQ(readFile(left), imageBytes(0));
  // Memory refused at any moment after its last byte: where its temporary file stays, it is never said
  // to hold the whole result.
  bool came = true;
  for (int64_t nth = 1; came && nth < 2000; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " refused");
    emptyFolder({"a"});
    {
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.refusing = [](const std::string& call, const std::string& p) {
        return call == "unlinkat" && p.find("/.wendrake-") != std::string::npos ? EROFS : 0;
      }});
      writeDegraded(*in, degraded, nth, &came);
    }
    // What the set said itself, and what a run's end says besides.
    std::string said = test::takeDueWords();
    for (const std::string& message : dialogs.messages) said += message;
    SCOPED_TRACE(said);
    EXPECT_EQ(said.find("whole result"), std::string::npos);
    dialogs.messages.clear();
  }
}

// The engine says the files a degraded file kept after the set ends: one whose folder was moved by then is
// named where it stands.
TEST_F(SetWriter, AKeptFileIsNamedWhereItStandsWhenItIsSaid) {
  emptyFolder({"a"});
  auto in = BinaryStream::openForReading(input());
  ASSERT_TRUE(in);
  DegradedFiles degraded;
  ASSERT_TRUE(writeDegraded(*in, degraded));
  ASSERT_EQ(degraded.kept, std::vector<std::string>{at("a")});
  EXPECT_EQ(degraded.keptPathNow(0), at("a"));
  std::filesystem::rename(folder(), dir.file("moved"));
  EXPECT_EQ(degraded.keptPathNow(0), dir.file("moved/a"));
  EXPECT_EQ(readFile(dir.file("moved/a")), "earlier a");
}

// A degraded file that goes on (its input ended inside it, as a roof file whose directory ends inside
// its last roof's box) is the engine's to report, but for what its finish met and left beside it: its
// sidecar's own finish is said in the set's message, as a whole file's is. Another user's sidecar,
// written over in place, that another program writes to right before the copy's first byte stays as
// that program left it, and the temporary file with the sidecar's whole new bytes is named; a
// read-only sidecar keeps its old kind, and that is said too.
TEST_F(SetWriter, ADegradedFileSaysWhatItsSidecarMetAndLeft) {
  struct Case {
    const char* name;
    mode_t mode;
    bool appended;
    const char* said;
  };
  for (const Case& c : {Case{"another program's write right before the copy", 0664, true, "it stays as that program left it"},
                        Case{"a read-only sidecar", 0444, false, "could not take the new file kind"}}) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    emptyFolder({});
    ASSERT_EQ(chown(folder().c_str(), 65534, 65534), 0);
    const std::string sidecar = at("._a");
    writeFile(sidecar, test::appleDouble({{9, test::finderInfo("OLDT", "OLDC")}}));
    const std::string old = readFile(sidecar);
    ASSERT_EQ(chown(sidecar.c_str(), 1234, 100), 0);
    ASSERT_EQ(chmod(sidecar.c_str(), c.mode), 0);
    const gid_t users[] = {100};
    ASSERT_EQ(setgroups(1, users), 0);
    auto in = BinaryStream::openForReading(input());
    ASSERT_TRUE(in);
    DegradedFiles degraded;
    bool appended = false;
    {
      WithoutRootRights unprivileged;
      if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
      // (Right before the copy: once its temporary file takes the name that says it holds the whole result.)
      const SystemCallHooks hooks(SystemCallHooks::Hooks{.naming = [&](const std::string& path) {
        if (c.appended && !appended && path.find("/.wendrake-result-") != std::string::npos) {
          appended = true;
          std::ofstream(sidecar, std::ios::app) << 'x';
        }
      }});
      SetFiles set(ctx, 1);
      auto out = set.create(FileItem(at("a")), "image/x-targa", {in.get()});
      ASSERT_TRUE(out);
      out->write(imageBytes(0));
      ASSERT_TRUE(set.add(std::move(out), &degraded));
      EXPECT_TRUE(set.finish());
    }
    setgroups(0, nullptr);
    EXPECT_EQ(degraded.written, 1);
    EXPECT_EQ(readFile(at("a")), imageBytes(0));
    EXPECT_EQ(appended, c.appended);
    // (Left as that program left it, or as it was.)
    EXPECT_EQ(readFile(sidecar), c.appended ? old + "x" : old);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const std::string& said = dialogs.messages[0];
    EXPECT_NE(said.find("\"" + sidecar + "\""), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // Every temporary file it left is named.
    for (const auto& entry : fs::directory_iterator(folder()))
      if (entry.path().filename().string().starts_with(".wendrake-")) {
        EXPECT_NE(said.find("\"" + entry.path().string() + "\""), std::string::npos) << said;
      }
  }
}
// A set's folder moved (and made read-only) while a batch is flushed: no image takes its name, and the
// temporary files the set cannot remove are named where the folder stands now, with the images they
// hold, never by a path where nothing stands.
TEST_F(SetWriter, AFolderMovedDuringTheSetNamesItsFilesWhereTheyStand) {
  const std::vector<std::string> names = namesOf(3);
  emptyFolder({});
  ASSERT_EQ(chown(folder().c_str(), 65534, 65534), 0);
  const std::string moved = dir.file("moved");
  {
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    const SystemCallHooks hooks(SystemCallHooks::Hooks{.stepping = [&](const std::string& call, const std::string&) {
      if (call != "syncfs" || fs::exists(moved)) return;
      EXPECT_EQ(rename(folder().c_str(), moved.c_str()), 0);
      EXPECT_EQ(chmod(moved.c_str(), 0555), 0);
    }});
    EXPECT_FALSE(writeSet(names));
    EXPECT_EQ(chmod(moved.c_str(), 0777), 0);
  }
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const std::string& said = dialogs.messages[0];
  SCOPED_TRACE(said);
  size_t left = 0;
  for (const auto& entry : fs::directory_iterator(moved)) {
    if (!entry.path().filename().string().starts_with(".wendrake-")) continue;
    ++left;
    EXPECT_NE(said.find("\"" + entry.path().string() + "\""), std::string::npos) << entry.path();
  }
  EXPECT_GE(left, 1u);
  for (const std::string& name : names) EXPECT_FALSE(fs::exists(moved + "/" + name)) << name;
  // The images the temporary files hold are named in the moved folder too.
  EXPECT_NE(said.find("\"" + moved + "/" + names[0] + "\""), std::string::npos);
  EXPECT_EQ(said.find("\"" + folder() + "/.wendrake-"), std::string::npos);
}

// Whether a path is that of a temporary file of an output.
bool isTemporaryOf(const std::string& path) { return path.find("/.wendrake-") != std::string::npos; }

// The temporary files of the set's folder, in the order of the set's files whose bytes they hold (an
// empty one first), each with its bytes.
std::vector<std::pair<std::string, std::string>> temporaryFiles(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".wendrake-"))
      files.emplace_back(entry.path().string(), readFile(entry.path()));
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    const auto index = [](const std::string& bytes) { return bytes.empty() ? -1 : std::stoi(bytes.substr(4)); };
    return index(a.second) < index(b.second);
  });
  return files;
}

// A set whose batch the disk refuses, in a folder made read-only at that flush (as a disk gone
// read-only after an error leaves it), cannot remove the temporary files of the batch it gives up: one
// message says where the set stopped and names every one of them, each with the file it holds whole, in
// one sentence, never a box for each.
TEST_F(SetWriter, ASetGivenUpInAFolderMadeReadOnlyNamesEveryTemporaryFileInItsOneMessage) {
  const size_t batch = SetFiles::kBatchFiles;
  const std::vector<std::string> names = namesOf(batch + 6);
  const std::optional<bool> ran = writeSetAsItsDiskGoesReadOnly(names);
  if (!ran) GTEST_SKIP() << "cannot give up root's rights";
  EXPECT_FALSE(*ran);
  const auto left = temporaryFiles(folder());
  ASSERT_EQ(left.size(), batch);
  std::vector<std::string> temporary, held;
  for (size_t i = 0; i < batch; ++i) {
    EXPECT_EQ(left[i].second, imageBytes(i));
    temporary.push_back("\"" + left[i].first + "\"");
    held.push_back("\"" + at(names[i]) + "\"");
  }
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{
                "could not write the set's next 64 files, \"" + at(names.front()) + "\" to \"" + at(names[batch - 1]) +
                "\": the flush that was to carry them to the disk failed (the disk reported an input/output error), "
                "so none of them is sure to be on it. None of them was written. None of the set's 70 files was "
                "written before the run stopped. The temporary files " + listText(temporary) +
                " could not be removed (their folder \"" + folder() +
                "\" may not be written: permission denied) and can be deleted: they hold the results for " +
                listText(held) +
                ", in that order, none of which was put in place; the disk did not confirm the writes, so the results "
                "in them may be incomplete."});
  expectSet(names, 0, false);
}

// A file of the set that reaches one still waiting in the batch (a hard link of it) is dropped, and
// made anew once the batch is finished; where its folder is made read-only right then, its empty
// temporary file is named too, in the one message of the stop.
TEST_F(SetWriter, AFileDroppedForOneThatWaitsNamesTheTemporaryFileItLeaves) {
  emptyFolder({"a"});
  fs::create_hard_link(at("a"), at("b"));
  ASSERT_EQ(chown(folder().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(at("a").c_str(), 65534, 65534), 0);
  bool ran = true;
  {
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    bool made = false;
    const SystemCallHooks hooks(SystemCallHooks::Hooks{
        .stepping = [&](const std::string& call, const std::string& path) {
          if (!made && call == "unlinkat" && path.find("/.wendrake-") != std::string::npos)
            made = chmod(folder().c_str(), 0555) == 0;
        }});
    ran = writeSet({"a", "b"});
    ASSERT_EQ(chmod(folder().c_str(), 0777), 0);
    ASSERT_TRUE(made);
  }
  EXPECT_FALSE(ran);
  const auto left = temporaryFiles(folder());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].second, "");
  EXPECT_EQ(left[1].second, imageBytes(0));
  const std::string readOnly = "its folder \"" + folder() + "\" may not be written: permission denied";
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{"could not write the output file \"" + at("a") + "\": " + readOnly +
                                     ". The existing file was kept unchanged. None of the set's 2 files was written "
                                     "before the run stopped. The temporary file \"" + left[0].first +
                                     "\" could not be removed either, for the same reason, and can be deleted: it "
                                     "holds an unfinished result for \"" + at("b") +
                                     "\". The temporary file \"" + left[1].first +
                                     "\" could not be removed either, for the same reason, and can be deleted: it "
                                     "holds the whole result for \"" + at("a") + "\", which was not put in place."});
  EXPECT_EQ(readFile(at("a")), "earlier a");
}

// A full disk met while a file is written first finishes the files that wait, to free room; where the
// disk refuses their flush too, in a folder made read-only at that moment, the run stops there. The file
// being written is given up once it is handed over, and the one message of the stop names its temporary
// file with those of the files that waited: a box for the stop, none for the file.
TEST_F(SetWriter, AStopMetWhileAFileIsWrittenIsSaidOnceWithThatFilesTemporaryFile) {
  const std::vector<std::string> names = namesOf(5);
  int writes = 0;
  const std::optional<bool> ran = writeSetAsItsDiskGoesReadOnly(
      names, [&](const std::string& path) { return isTemporaryOf(path) && ++writes >= 3 ? ENOSPC : 0; });
  if (!ran) GTEST_SKIP() << "cannot give up root's rights";
  EXPECT_FALSE(*ran);
  const auto left = temporaryFiles(folder());
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].second, "");
  EXPECT_EQ(left[1].second, imageBytes(0));
  EXPECT_EQ(left[2].second, imageBytes(1));
  const std::string readOnly = "its folder \"" + folder() + "\" may not be written: permission denied";
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{
                "could not write the set's files \"" + at(names[0]) + "\" and \"" + at(names[1]) +
                "\": the flush that was to carry them to the disk failed (the disk reported an input/output error), "
                "so none of them is sure to be on it. None of them was written. None of the set's 5 files was "
                "written before the run stopped. The temporary files \"" + left[1].first + "\" and \"" +
                left[2].first + "\" could not be removed (their" + readOnly.substr(3) +
                ") and can be deleted: they hold the results for \"" + at(names[0]) + "\" and \"" + at(names[1]) +
                "\", in that order, neither of which was put in place; the disk did not confirm the writes, so the "
                "results in them may be incomplete. The temporary file \"" +
                left[0].first + "\" could not be removed either, for the same reason, and can be deleted: it holds "
                "an unfinished result for \"" + at(names[2]) + "\"."});
  expectSet(names, 0, false);
}

}  // namespace
}  // namespace wendrake
