// An input cut short, rewritten, grown or replaced while the user answers a dialog (a fresh download
// copied over it, an archive unpacked over it, an editor saving it): whatever the engine, the files
// its run would replace stay byte for byte, and it says which input ended early or changed. The same
// files, whole, replace them as usual.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "archives/gadgettga.h"
#include "archives/intrfacetga.h"
#include "cc2graphics/rastertga.h"
#include "common/filetypes.h"
#include "mapdata/dataconvertshrink.h"
#include "mapimages/bgmapconvert.h"
#include "mapimages/bgmaprotate.h"
#include "roofs/roofjoin.h"
#include "roofs/roofrotate.h"
#include "support/archivefiles.h"
#include "support/mapfixtures.h"
#include "support/rooffiles.h"
#include "support/testfiles.h"
#include "support/tgafiles.h"
#include "../archives/gadgetfiles.h"

namespace wendrake {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct Engine {
  const char* name;
  std::map<std::string, std::string> inputs;  // by name; "in" is the one that is cut
  std::vector<std::string> answers;           // the dialogs' answers, by name inside the folder
  size_t cutInDialog;                         // the dialog during which "in" is cut
  int64_t cutTo;
  std::function<void(EngineContext&, MapWindowState&)> run;
};

// What another program does to the input "in" (of `bytes`) while the dialog is open.
struct Change {
  const char* name;
  const char* said;  // what the message says of the input
  std::function<void(const std::string& path, const std::string& bytes, int64_t cutTo)> apply;
};
const Change kChanges[] = {
    {"cut short", "ends early", [](const std::string& path, const std::string&, int64_t cutTo) {
       ASSERT_EQ(truncate(path.c_str(), cutTo), 0);
     }},
    {"rewritten with the same bytes", "changed while it was read",
     [](const std::string& path, const std::string& bytes, int64_t) { writeFile(path, bytes); }},
    {"rewritten longer", "changed while it was read",
     [](const std::string& path, const std::string& bytes, int64_t) { writeFile(path, bytes + std::string(70000, '\0')); }},
    {"replaced by a new file of the same bytes", "changed while it was read",
     [](const std::string& path, const std::string& bytes, int64_t) {
       writeFile(path + ".new", bytes);
       ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
     }},
};

class CutWhileChosen : public testing::Test {
 protected:
  void SetUp() override { FileTypes::_Initialize(); }

  // Runs the engine with its answers; the files of the folder afterwards, inputs left out.
  std::set<std::string> run(const Engine& e, const Change* change) {
    dialogs.requests.clear();
    for (const std::string& a : e.answers) dialogs.answer(dir.file(a));
    // Written an hour ago: a rewrite within the same tick of the clock would leave the file's times
    // as they were, which no user's rewrite does.
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, dir.file("in").c_str(), anHourAgo, 0), 0);
    dialogs.whileOpen = [&](const DialogRecord&) {
      if (change && dialogs.requests.size() == e.cutInDialog + 1) change->apply(dir.file("in"), e.inputs.at("in"), e.cutTo);
    };
    ScriptedContext ctx;
    MapWindowState state;
    state.InputFileName = dir.file("in");
    state.ValidFileSelected = true;
    e.run(ctx, state);
    messages.clear();
    statusTexts.clear();
    for (const std::string& m : dialogs.messages) messages += m + "\n";
    for (const auto& [control, text] : ctx.texts) statusTexts += text + "\n";
    said = messages + statusTexts;
    dialogs.messages.clear();
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), dir.path()).string());
    for (const auto& [name, bytes] : e.inputs) files.erase(name);
    return files;
  }
  std::set<std::string> run(const Engine& e, std::nullopt_t) { return run(e, static_cast<const Change*>(nullptr)); }

  TempDir dir;
  ScopedScriptedDialogs dialogs;
  std::string messages;     // the message boxes of the last run
  std::string statusTexts;  // the window's status texts after it
  std::string said;         // both
};

TEST_F(CutWhileChosen, TheFilesARunWouldReplaceStayAndTheInputIsNamed) {
  std::vector<ArchiveImage> nineteen;
  for (int i = 0; i < 19; ++i) nineteen.push_back({"", patterned(8, 4, uint32_t(i))});
  const std::string roofs = cc2RoofFile("ROOF", {roofAt(0, 20, 0, 20, 1), roofAt(20, 40, 0, 20, 2)});
  const Engine engines[] = {
      {"gadget extraction", {{"in", gadgetBytes(goldenImages(), true)}}, {"in", "set"}, 1, 30,
       [](EngineContext& ctx, MapWindowState&) { CC2GadgetExtract(ctx, 2); }},
      {"interface extraction", {{"in", fxArchiveBytes(nineteen)}}, {"in", "set"}, 1, 1300,
       [](EngineContext& ctx, MapWindowState&) { ExtractIntrfaceCC2(ctx); }},
      {"roof transposition", {{"in", roofs}}, {"in", "out"}, 1, 48,
       [](EngineContext& ctx, MapWindowState&) { RoofRotateAndFlip(ctx, "Roof"); }},
      {"roof join", {{"in", roofs}, {"second", roofs}}, {"in", "second", "out"}, 2, 48,
       [](EngineContext& ctx, MapWindowState&) { RoofJoin(ctx, "Roof", 0, 0); }},
      {"background map conversion", {{"in", bgmBytes(patterned(50, 40), true)}}, {"in", "out"}, 1, 1000,
       [](EngineContext& ctx, MapWindowState&) { BGMapConvertShrink(ctx, -1, 3, -1, -1, -1, -1); }},
      {"background map transposition", {{"in", bgmBytes(patterned(50, 40), false)}}, {"in", "out"}, 1, 1000,
       [](EngineContext& ctx, MapWindowState&) { BGMapRotateAndFlip(ctx); }},
      {"texture to TGA", {{"in", cc2RasterBytes("txtf", patterned(30, 20))}}, {"in", "out"}, 1, 500,
       [](EngineContext& ctx, MapWindowState&) { TxtrToTGA(ctx, "txtf", false, "Txtr"); }},
      {"map data conversion", {{"in", mapFile(2, 6, 6)}}, {"out"}, 0, 300,
       [](EngineContext& ctx, MapWindowState& state) { DataConvertShrink(ctx, state, -1, -1, -1, -1, -1, -1); }},
  };
  for (const Engine& e : engines)
    for (const Change& change : kChanges) {
      SCOPED_TRACE(std::string(e.name) + ", " + change.name);
      fs::remove_all(dir.path());
      fs::create_directories(dir.file("set"));
      for (const auto& [name, bytes] : e.inputs) writeFile(dir.file(name), bytes);
      // The whole input makes the files; they stand as old files when the run comes again.
      const std::set<std::string> made = run(e, std::nullopt);
      ASSERT_FALSE(made.empty()) << said;
      for (const std::string& f : made) writeFile(dir.file(f), "old");
      run(e, &change);
      for (const std::string& f : made) EXPECT_EQ(readFile(dir.file(f)), "old") << f;
      // A message box names the input by its whole path; a page's one-line status text may give its name.
      const bool byPath = messages.find("\"" + dir.file("in") + "\"") != std::string::npos;
      const bool byName = statusTexts.find("\"in\"") != std::string::npos;
      EXPECT_TRUE(byPath || byName) << said;
      EXPECT_EQ(messages.find("\"in\""), std::string::npos) << messages;
      EXPECT_NE(said.find(change.said), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace wendrake
