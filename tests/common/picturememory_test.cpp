// Engines that hold a whole picture: a header that names a picture larger than the memory the
// system has free is refused before the user names an output, and memory the system refuses when
// it is taken is a message naming the file; neither ends the process.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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

// Another program may take the memory while the dialog is open: the system refuses it, and the run
// says so and writes nothing.
TEST_F(PictureMemory, MemoryRefusedAfterTheDialogIsAMessage) {
  const std::string map = sparseMap("map.bgm", false, 4096, 8192);
  const std::string roofs = put("roofs", cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)}));
  for (const auto& [what, run] : {std::pair{"transposition", kTranspose}, std::pair{"roof painting", kPaint}}) {
    SCOPED_TRACE(what);
    reset();
    writeFile(dir.file("out"), "old");
    dialogs.answer(map);
    if (what == std::string("roof painting")) dialogs.answer(roofs);
    dialogs.answer(dir.file("out"));
    std::unique_ptr<DataLimit> limit;
    dialogs.whileOpen = [&](const DialogRecord& r) {
      if (r.kind == DialogKind::SaveFile) limit = std::make_unique<DataLimit>(16 * kMiB);
    };
    run(ctx);
    const bool limited = limit && limit->ok();
    limit.reset();
    if (!limited) GTEST_SKIP() << "the data limit cannot be lowered";
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"out of memory, cannot allocate RAM to load BGM. \"" + map +
                                                         "\": its 4096 x 8192 pixels need 64.0 MiB of memory, which "
                                                         "the system refused."});
    EXPECT_EQ(readFile(dir.file("out")), "old");
  }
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
