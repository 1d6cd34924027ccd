// Engines that hold a whole picture: a header that names a picture larger than the memory the
// system has free is refused before the user names an output, and memory the system refuses when
// it is taken is a message naming the file; neither ends the process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "mapimages/bgmapexpand.h"
#include "mapimages/bgmapjoin.h"
#include "mapimages/bgmaprotate.h"
#include "mapimages/bgmapsteps.h"
#include "platform/io/picturewords.h"
#include "roofs/roofjoin.h"
#include "roofs/roofpaint.h"
#include "roofs/roofrotate.h"
#include "support/bgmfiles.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;

// The process may hold only `room` bytes of data more than it holds now, for the lifetime of the
// object: the memory of a later picture is refused, as on a machine that has no more.
class DataLimit {
 public:
  explicit DataLimit(int64_t room) {
    getrlimit(RLIMIT_DATA, &old_);
    std::ifstream status("/proc/self/status");
    int64_t held = -1;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmData:", 0) == 0) held = std::stoll(line.substr(7)) * 1024;
    rlimit lower = old_;
    lower.rlim_cur = static_cast<rlim_t>(held + room);
    ok_ = held > 0 && setrlimit(RLIMIT_DATA, &lower) == 0;
  }
  ~DataLimit() { setrlimit(RLIMIT_DATA, &old_); }
  DataLimit(const DataLimit&) = delete;
  DataLimit& operator=(const DataLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

// A memory control group of its own below this process's, with a limit, removed when the object
// goes. ok() is false where none can be made, and why() says why: without the rights, or where this
// process's group gives its children no memory controller.
class ControlGroup {
 public:
  explicit ControlGroup(int64_t limit) {
    std::string folder, limitFile;
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
      // "4:memory:/path" for a separate memory hierarchy, "0::/path" for the unified one.
      const size_t first = line.find(':'), second = line.find(':', first + 1);
      if (second == std::string::npos) continue;
      const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
      const std::string path = line.substr(second + 1) == "/" ? "" : line.substr(second + 1);
      if (controllers.find(",memory,") != std::string::npos) {
        folder = "/sys/fs/cgroup/memory" + path;
        limitFile = "/memory.limit_in_bytes";
      } else if (controllers == ",," && limitFile.empty()) {
        folder = "/sys/fs/cgroup" + path;
        limitFile = "/memory.max";
      }
    }
    // Only a group's own folder, never a plain folder where no hierarchy is mounted.
    if (folder.empty() || !fileExists(folder + "/cgroup.procs")) {
      why_ = folder.empty() ? "this process is in no control group" : "no control group hierarchy at " + folder;
      return;
    }
    folder += "/wendrake-test-" + std::to_string(getpid());
    if (mkdir(folder.c_str(), 0755) != 0) {
      why_ = "cannot make " + folder + ": " + std::strerror(errno);
      return;
    }
    folder_ = folder;
    // Where the group above gives its children no memory controller, the file is not there.
    std::ofstream(folder_ + limitFile) << limit;
    std::ifstream said(folder_ + limitFile);
    int64_t set = -1;
    ok_ = (said >> set) && set == limit;
    if (!ok_) why_ = "the group " + folder_ + " takes no memory limit";
  }
  ~ControlGroup() {
    // A process that has ended leaves its group a moment after its parent has seen it end.
    for (int i = 0; i < 100 && !folder_.empty() && rmdir(folder_.c_str()) != 0 && errno == EBUSY; ++i) usleep(10000);
  }
  ControlGroup(const ControlGroup&) = delete;
  ControlGroup& operator=(const ControlGroup&) = delete;
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  // Writing a process's number here moves the process into the group.
  std::string processes() const { return folder_ + "/cgroup.procs"; }

 private:
  std::string folder_;
  std::string why_;
  bool ok_ = false;
};

constexpr int64_t kMiB = int64_t{1} << 20;

class PictureMemory : public EngineTest {
 protected:
  // A background map whose header names `width` x `height` pixels, all of them in the file, which
  // takes no disk.
  std::string sparseMap(const std::string& name, bool cc2, int64_t width, int64_t height) {
    const std::string head = cc2 ? "MAPI" + std::string("\0\x02\0\0", 4) + be32(uint32_t(width)) + be32(uint32_t(height))
                                 : "MAPI" + le32(0) + le32(uint32_t(width)) + le32(uint32_t(height));
    makeSparse(put(name, head), 16 + width * height * 2);
    return dir.file(name);
  }
  // A CC2 roof file of one roof whose two images are `side` x `side` pixels, in a file that takes
  // no disk.
  std::string sparseRoofs(const std::string& name, int32_t side) {
    const int64_t image = int64_t{side} * side * 2;
    const std::string head = "ROOF" + be32(1) + be32(0) + be32(0) + be16(0) + be16(uint32_t(side)) + be16(0) +
                             be16(uint32_t(side)) + be32(0) + be32(uint32_t(image));
    makeSparse(put(name, head), 32 + 2 * image);
    return dir.file(name);
  }
  void reset() {
    dialogs.requests.clear();
    dialogs.messages.clear();
    dialogs.whileOpen = nullptr;
  }
  // The one message of the run, split where the memory the system has free is named.
  void expectNoRoom(const std::string& start) {
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const std::string& said = dialogs.messages[0];
    EXPECT_EQ(said.substr(0, start.size()), start);
    EXPECT_EQ(said.substr(said.size() - 10), " are free.");
  }
};

const std::function<void(EngineContext&)> kTranspose = [](EngineContext& c) { BGMapRotateAndFlip(c); };
const std::function<void(EngineContext&)> kPaint = [](EngineContext& c) { JoinBGMapWithRoofGraphics(c, false); };
const std::function<void(EngineContext&)> kExpand = [](EngineContext& c) { BGMapExpand(c, -1, -1, 0, 0, 0, 0); };
const std::function<void(EngineContext&)> kJoin = [](EngineContext& c) { BGMapJoin(c, 0, 0); };

// A sparse file of 4 TiB whose every check passes once ended the application after the save dialog.
TEST_F(PictureMemory, APictureLargerThanTheFreeMemoryIsRefusedBeforeTheDialog) {
  const int64_t width = int64_t{1} << 21, height = int64_t{1} << 20;
  if (width * height * 2 < freePictureMemory()) GTEST_SKIP() << "this machine has 4 TiB free";
  for (bool cc2 : {true, false}) {
    for (const auto& [what, run] : {std::pair{"transposition", kTranspose}, std::pair{"roof painting", kPaint}}) {
      SCOPED_TRACE(std::string(what) + (cc2 ? ", CC2 form" : ", CC3+ form"));
      reset();
      dialogs.answer(sparseMap("huge.bgm", cc2, width, height));
      run(ctx);
      // The roof file is not asked for either: the map is refused alone.
      EXPECT_EQ(dialogs.requests.size(), 1u);
      EXPECT_EQ(dialogs.unanswered, 0);
      expectNoRoom("out of memory, cannot allocate RAM to load BGM. \"" + dir.file("huge.bgm") +
                   "\": its 2097152 x 1048576 pixels need 4.0 TiB of memory, but only ");
    }
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// A header may name one row of a thousand million pixels, all of them in a file that takes no disk:
// the expansion and the join hold a row whole, and the system once ended the application for it
// after the save dialog.
TEST_F(PictureMemory, ARowLargerThanTheFreeMemoryIsRefusedBeforeTheDialog) {
  struct Case {
    const char* what;
    std::function<void(EngineContext&)> run;
    int64_t width, height;
    std::string need;
  };
  const Case cases[] = {
      {"expansion", kExpand, int64_t{1} << 30, 1, "its 1073741824 x 1 pixels need 2.0 GiB"},
      {"join", kJoin, int64_t{1} << 30, 1, "its 1073741824 x 1 pixels need 2.0 GiB"},
      // One row is held, however many the picture has.
      {"expansion of three rows", kExpand, int64_t{1} << 29, 3,
       "its 536870912 x 3 pixels, read a row at a time, need 1.0 GiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    dialogs.answer(sparseMap("wide.bgm", false, c.width, c.height));
    DataLimit limit(16 * kMiB);
    if (!limit.ok()) GTEST_SKIP() << "the data limit cannot be lowered";
    c.run(ctx);
    // Neither the output nor the join's second map is asked for.
    EXPECT_EQ(dialogs.requests.size(), 1u);
    expectNoRoom("out of memory, cannot allocate RAM to load BGM. \"" + dir.file("wide.bgm") + "\": " + c.need +
                 " of memory, but only ");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// Another program may take the memory while the dialog is open: the system refuses it, and the run
// says so and writes nothing.
TEST_F(PictureMemory, MemoryRefusedAfterTheDialogIsAMessage) {
  const std::string map = sparseMap("map.bgm", false, 4096, 8192);
  // A row of 64 MiB, which the expansion and the join hold whole.
  const std::string wide = sparseMap("wide.bgm", false, int64_t{1} << 25, 1);
  const std::string roofs = put("roofs", cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)}));
  const std::string small = put("small.bgm", bgmBytes(patterned(2, 2), false));
  struct Case {
    const char* what;
    std::function<void(EngineContext&)> run;
    std::string input, second, pixels;
  };
  const Case cases[] = {
      {"transposition", kTranspose, map, "", "its 4096 x 8192 pixels"},
      {"roof painting", kPaint, map, roofs, "its 4096 x 8192 pixels"},
      {"expansion", kExpand, wide, "", "its 33554432 x 1 pixels"},
      {"join", kJoin, wide, small, "its 33554432 x 1 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    writeFile(dir.file("out"), "old");
    dialogs.answer(c.input);
    if (!c.second.empty()) dialogs.answer(c.second);
    dialogs.answer(dir.file("out"));
    std::unique_ptr<DataLimit> limit;
    dialogs.whileOpen = [&](const DialogRecord& r) {
      if (r.kind == DialogKind::SaveFile) limit = std::make_unique<DataLimit>(16 * kMiB);
    };
    c.run(ctx);
    const bool limited = limit && limit->ok();
    limit.reset();
    if (!limited) GTEST_SKIP() << "the data limit cannot be lowered";
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"out of memory, cannot allocate RAM to load BGM. \"" +
                                                         c.input + "\": " + c.pixels +
                                                         " need 64.0 MiB of memory, which the system refused."});
    EXPECT_EQ(readFile(dir.file("out")), "old");
  }
}

// A picture the look lets through runs to its end: the look keeps room for what the run needs
// besides the picture. Without it, a transposition 1 to 32 MiB under the memory the look computed
// was ended by the system in a control group of 512 MiB. The run goes in a process of its own,
// started inside a group made for it, as the application would be, and built as users run it: the
// sanitizers' own memory is not the application's, nor in the room the look keeps. It holds the
// largest picture the look lets through.
TEST_F(PictureMemory, APictureJustUnderTheFreeMemoryRunsToItsEndInAControlGroup) {
  // The output must go to a disk: one on a memory file system is memory the group cannot give back.
  struct statfs where {};
  if (statfs(dir.path().c_str(), &where) == 0 && where.f_type == TMPFS_MAGIC)
    GTEST_SKIP() << "the test folder lies on a memory file system";
  constexpr int64_t kLimit = 512 * kMiB;
  ControlGroup group(kLimit);
  if (!group.ok()) GTEST_SKIP() << "no memory control group can be made here: " << group.why();

  std::string program = WENDRAKE_PICTURE_MEMORY_RUN, folder = dir.path(), limit = std::to_string(kLimit);
  std::vector<char*> argv{program.data(), folder.data(), limit.data(), nullptr};
  int said[2];
  ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
  // "0" stands for the process that writes it.
  const std::string processes = group.processes(), pid = "0";
  const pid_t child = fork();
  if (child == 0) {
    // Into the group before the program starts, so that all its memory is the group's.
    dup2(said[1], STDOUT_FILENO);
    dup2(said[1], STDERR_FILENO);
    const int fd = open(processes.c_str(), O_WRONLY);
    if (fd < 0 || write(fd, pid.data(), pid.size()) != ssize_t(pid.size())) {
      // Only calls that are safe between fork and exec: the error's number, in digits.
      char number[16];
      int at = sizeof number;
      for (int e = errno; at == sizeof number || e > 0; e /= 10) number[--at] = char('0' + e % 10);
      (void)!write(STDERR_FILENO, number + at, sizeof number - at);
      _exit(126);
    }
    close(fd);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  close(said[1]);
  ASSERT_GT(child, 0);
  std::string text;
  char piece[4096];
  for (ssize_t n; (n = read(said[0], piece, sizeof piece)) != 0;)
    if (n > 0) text.append(piece, size_t(n));
    else if (errno != EINTR) break;
  close(said[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the run was ended by signal " << WTERMSIG(status) << "\n" << text;
  if (WEXITSTATUS(status) == 126)
    GTEST_SKIP() << "no process can be moved into the group " << processes << ": error " << text;
  ASSERT_NE(WEXITSTATUS(status), 127) << "the run could not be started: " << program;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

// A roof image is held whole too, turned in a copy of its own by the transposition.
TEST_F(PictureMemory, ARoofImageLargerThanTheFreeMemoryIsRefusedBeforeTheDialog) {
  const std::string roofs = sparseRoofs("Roof1", 4096);
  const std::string small = put("Roof2", cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)}));
  struct Case {
    const char* what;
    std::function<void(EngineContext&)> run;
    size_t inputs;
    std::string need;
  };
  const Case cases[] = {
      {"transposition", [](EngineContext& c) { RoofRotateAndFlip(c, "Roof"); }, 1,
       "its 4096 x 4096 pixels and their turned copy need 64.0 MiB"},
      {"join", [](EngineContext& c) { RoofJoin(c, "Roof", 0, 0); }, 2, "its 4096 x 4096 pixels need 32.0 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    dialogs.answer(roofs);
    if (c.inputs == 2) dialogs.answer(small);
    DataLimit limit(16 * kMiB);
    if (!limit.ok()) GTEST_SKIP() << "the data limit cannot be lowered";
    c.run(ctx);
    EXPECT_EQ(dialogs.requests.size(), c.inputs);
    expectNoRoom("Roof exterior graphics #0 does not fit into RAM. No output file created. \"" + roofs + "\": " +
                 c.need + " of memory, but only ");
  }
}

TEST(MemoryText, NamesTheMemoryInItsLargestUnit) {
  const std::pair<int64_t, const char*> cases[] = {
      {1, "1 byte"},          {1023, "1023 bytes"},          {1536, "1.5 KiB"},
      {64 * kMiB, "64.0 MiB"}, {1024 * kMiB - 1, "1.0 GiB"}, {int64_t{1} << 42, "4.0 TiB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(bgmap::memoryText(bytes), text) << bytes;
}

}  // namespace
}  // namespace wendrake
