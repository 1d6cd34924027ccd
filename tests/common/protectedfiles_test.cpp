// Modders protect original game files with chmod a-w. An engine that writes a set of files refuses a
// protected one by name before it writes any file of the set, so the set is never left half new.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "archives/gadgettga.h"
#include "archives/intrfacetga.h"
#include "cc2graphics/rooftga.h"
#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "mapimages/bgmapconvert.h"
#include "support/bgmfiles.h"
#include "support/archivefiles.h"
#include "support/rooffiles.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"
#include "../archives/gadgetfiles.h"

namespace wendrake {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST(ProtectedFiles, ASetWriterRefusesAProtectedFileBeforeWritingAny) {
  FileTypes::_Initialize();
  std::vector<ArchiveImage> nineteen;
  for (int i = 0; i < 19; ++i) nineteen.push_back({"", patterned(8, 4, uint32_t(i))});
  struct Engine {
    const char* name;
    std::string input;
    std::function<void(EngineContext&)> run;
  };
  const Engine engines[] = {
      {"gadget extraction", gadgetBytes(goldenImages(), true), [](EngineContext& ctx) { CC2GadgetExtract(ctx, 2); }},
      {"interface extraction", fxArchiveBytes(nineteen), [](EngineContext& ctx) { ExtractIntrfaceCC2(ctx); }},
      {"roof split", cc2RoofFile("ROOF", {roofAt(0, 4, 0, 2, 1), roofAt(4, 8, 0, 2, 2)}),
       [](EngineContext& ctx) { RoofToTGA(ctx, "ROOF", false, "Roof", true); }},
  };
  for (const Engine& e : engines) {
    SCOPED_TRACE(e.name);
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    fs::create_directory(dir.file("set"));
    ASSERT_EQ(chmod(dir.file("set").c_str(), 0777), 0);
    writeFile(dir.file("in"), e.input);
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    dialogs.answer(dir.file("in"));
    dialogs.answer(dir.file("set"));
    e.run(ctx);
    std::set<std::string> made;
    for (const FileItem& f : FileItem(dir.file("set")).children()) made.insert(f.name());
    ASSERT_GE(made.size(), 2u) << (dialogs.messages.empty() ? "" : dialogs.messages.front());
    // Every file stands as an old one; the last the run would write is protected.
    for (const std::string& name : made) {
      writeFile(dir.file("set/" + name), "old");
      ASSERT_EQ(chmod(dir.file("set/" + name).c_str(), name == *made.rbegin() ? 0444 : 0666), 0);
    }
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    dialogs.messages.clear();
    dialogs.answer(dir.file("in"));
    dialogs.answer(dir.file("set"));
    e.run(ctx);
    for (const std::string& name : made) EXPECT_EQ(readFile(dir.file("set/" + name)), "old") << name;
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{cannotCreateMessage(FileItem(dir.file("set/" + *made.rbegin())),
                                                                             FileProblem::ReadOnlyFile)});
  }
}

// The owner protects the file a run is about to replace while the run writes its result: the file
// stays as it is, protected, and the run says so.
TEST(ProtectedFiles, AFileProtectedDuringTheRunIsKept) {
  FileTypes::_Initialize();
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  WithoutRootRights unprivileged;
  if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
  writeFile(dir.file("in"), bgmBytes(patterned(50, 40), true));
  writeFile(dir.file("out"), "old");
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  dialogs.answer(dir.file("in"));
  dialogs.answer(dir.file("out"));
  ctx.onProgress = [&](const std::string&, int64_t) { chmod(dir.file("out").c_str(), 0444); };
  BGMapConvertShrink(ctx, -1, 3, -1, -1, -1, -1);
  EXPECT_EQ(readFile(dir.file("out")), "old");
  struct stat st {};
  ASSERT_EQ(stat(dir.file("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"The file \"" + dir.file("out") +
                                                       "\" was made read-only during the run and was kept unchanged."});
}

}  // namespace
}  // namespace wendrake
