// What every roof engine does with an input it cannot read and an output it cannot create: it says
// so with the file's name and the reason, at once (a named pipe never blocks it), asks for nothing
// more and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "common/enginesteps.h"
#include "roofs/emptyrooffile.h"
#include "roofs/roofconvertshrink.h"
#include "roofs/roofexpand.h"
#include "roofs/roofjoin.h"
#include "roofs/roofpaint.h"
#include "roofs/roofrotate.h"
#include "support/rooffiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using namespace test;

struct Engine {
  const char* name;
  std::vector<std::string> inputs;  // the good inputs it asks for, in order
  std::function<void(EngineContext&)> run;
};

const Engine kEngines[] = {
    {"crop", {"Roof107"}, [](EngineContext& ctx) { RoofConvertShrink(ctx, "ROOF", -1, -1, -1, -1, -1, -1); }},
    {"expand", {"Roof107"}, [](EngineContext& ctx) { RoofExpand(ctx, "ROOF", -1, -1, 40, 0, 40, 0); }},
    {"rotate", {"Roof107"}, [](EngineContext& ctx) { RoofRotateAndFlip(ctx, "Roof"); }},
    {"join", {"Roof107", "Roof108"}, [](EngineContext& ctx) { RoofJoin(ctx, "Roof", 40, 0); }},
    {"paint", {"map.bgm", "Roof107"}, [](EngineContext& ctx) { JoinBGMapWithRoofGraphics(ctx, false); }},
    {"empty roof file", {}, [](EngineContext& ctx) { GenerateEmptyRoofFile(ctx, 3); }},
};

class RoofInputsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ctx.selections["PopupMenuJoinPixelCorr"] = 3;
    // Every name must stay reachable for the user "nobody" the unreadable cases run as.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    put("Roof107", cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)}));
    put("Roof108", cc2RoofFile("ROOF", {roofAt(4, 6, 0, 2, 2)}));
    put("map.bgm", bgmBytes(patterned(8, 4, 3), true));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_symlink(dir.file("nothing"), dir.file("dangling"));
    put("secret", cc2RoofFile("ROOF", {roofAt(0, 2, 0, 2, 1)}));
    ASSERT_EQ(chmod(dir.file("secret").c_str(), 0000), 0);
    std::filesystem::create_directory(dir.file("locked"));
    ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
    files_ = FileItem(dir.path()).count();
  }
  // Runs `e` with its first `good` inputs answered and then `answer`; checks that it asked for
  // nothing more and wrote nothing.
  void runWith(const Engine& e, size_t good, const std::string& answer) {
    dialogs.requests.clear();
    dialogs.messages.clear();
    for (size_t i = 0; i < good; ++i) dialogs.answer(dir.file(e.inputs[i]));
    dialogs.answer(answer);
    e.run(ctx);
    EXPECT_EQ(dialogs.requests.size(), good + 1);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_EQ(FileItem(dir.path()).count(), files_);  // nothing new
  }
  int files_ = 0;
};

// "mkfifo Roof107", then an engine on it: refused at once with the shared message, at every place
// an engine asks for an input; so are a folder, a link to nothing and a file the user may not read.
TEST_F(RoofInputsTest, AnInputThatCannotBeReadIsNamedAtOnce) {
  const std::pair<const char*, FileProblem> bad[] = {{"pipe", FileProblem::NotAFile},
                                                     {"folder", FileProblem::Folder},
                                                     {"dangling", FileProblem::DanglingLink},
                                                     {"secret", FileProblem::NoPermission}};
  for (const Engine& e : kEngines)
    for (size_t at = 0; at < e.inputs.size(); ++at)
      for (const auto& [name, problem] : bad) {
        SCOPED_TRACE(std::string(e.name) + ", input " + std::to_string(at) + ": " + name);
        WithoutRootRights unprivileged;
        if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
        runWith(e, at, dir.file(name));
        EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotReadMessage(FileItem(dir.file(name)), problem)});
      }
}

// An output in a folder that does not exist or may not be written into is named with the reason.
TEST_F(RoofInputsTest, AnOutputThatCannotBeCreatedIsNamed) {
  const std::pair<const char*, FileProblem> bad[] = {{"no such folder/out", FileProblem::Missing},
                                                     {"locked/out", FileProblem::FolderNotWritable},
                                                     {"dangling", FileProblem::DanglingLink}};
  for (const Engine& e : kEngines)
    for (const auto& [name, problem] : bad) {
      SCOPED_TRACE(std::string(e.name) + ": " + name);
      WithoutRootRights unprivileged;
      if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
      runWith(e, e.inputs.size(), dir.file(name));
      const FileItem out(dir.file(name));
      const std::string folder = problem == FileProblem::FolderNotWritable ? out.parent().absolutePath() : "";
      EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(out, FileError(problem, 0, folder))});
    }
}

}  // namespace
}  // namespace wendrake
