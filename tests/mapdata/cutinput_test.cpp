// A map data file cut short (a copy that stopped at 90 %) given to every map data engine: the
// degraded result never replaces a file that stood under the output's name, and the report names the
// input and what it lacks, whether the result was written or the existing file kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "mapdata/dataconvertshrink.h"
#include "mapdata/dataexpand.h"
#include "mapdata/datajoin.h"
#include "mapdata/datarotateandflip.h"
#include "mapdata/mapdatafile.h"
#include "support/mapfixtures.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::fileExists;
using test::mapFile;
using test::readFile;
using test::writeFile;

class MapDataCutInput : public testing::Test {
 public:
  void SetUp() override {
    FileTypes::_Initialize();
    // 10 x 10 tiles, the last ten tile lines and the tile end line gone.
    const std::string whole = mapFile(2, 10, 10);
    cut = whole.substr(0, whole.find("\r90\t") + 1);
    writeFile(dir.file("Map101"), cut);
    state.InputFileName = dir.file("Map101");
    state.ValidFileSelected = true;
  }

  test::TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  MapWindowState state;
  std::string cut;
};

TEST_F(MapDataCutInput, NeverReplacesAFileAndIsAlwaysSaid) {
  // Each engine asks for its files in its own order; `out` answers the output's dialog.
  struct Engine {
    const char* name;
    std::function<void(MapDataCutInput&, const std::string& out)> run;
    const char* report;  // its status text, or "" for its last message
  };
  const Engine engines[] = {
      {"shrink",
       [](MapDataCutInput& t, const std::string& out) {
         t.dialogs.answer(out);
         DataConvertShrink(t.ctx, t.state, -1, -1, -1, -1, -1, -1);
       },
       "StaticTextShrinkResult"},
      {"expand",
       [](MapDataCutInput& t, const std::string& out) {
         t.dialogs.answer(out);
         DataExpand(t.ctx, t.state, -1, -1, 1, 1, 1, 1, "0", 10);
       },
       "StaticTextExpandResult"},
      {"transpose",
       [](MapDataCutInput& t, const std::string& out) {
         t.dialogs.answer(out);
         DataRotateAndFlip(t.ctx, t.state);
       },
       "StaticTextRotateResult"},
      {"join",
       [](MapDataCutInput& t, const std::string& out) {
         writeFile(t.dir.file("second"), mapFile(2, 2, 2));
         t.dialogs.answer(t.dir.file("Map101"));
         t.dialogs.answer(t.dir.file("second"));
         t.dialogs.answer(out);
         DataJoin(t.ctx, 0, 0);
       },
       ""},
  };
  const std::string ended = endedEarlySentence("Map101", "10 tile lines and the tile end line (\"#\") are missing");
  for (const Engine& e : engines) {
    SCOPED_TRACE(e.name);
    auto report = [&] { return *e.report ? ctx.text(e.report) : dialogs.messages.back(); };
    // Over a file that stood there: it stays byte for byte.
    writeFile(dir.file("out"), "earlier output");
    e.run(*this, dir.file("out"));
    EXPECT_EQ(readFile(dir.file("out")), "earlier output");
    EXPECT_TRUE(report().ends_with(ended + keptExistingSentence("out"))) << report();
    // The input chosen as its own output.
    e.run(*this, dir.file("Map101"));
    EXPECT_EQ(readFile(dir.file("Map101")), cut);
    EXPECT_TRUE(report().ends_with(ended + keptExistingSentence("Map101"))) << report();
    // Where no file stood the degraded result is written, and said to be so.
    std::filesystem::remove(dir.file("out"));
    e.run(*this, dir.file("out"));
    EXPECT_TRUE(fileExists(dir.file("out")));
    EXPECT_TRUE(report().ends_with(ended)) << report();
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
  }
}

// A complete file run over an existing output still replaces it, without a word of an early end.
TEST_F(MapDataCutInput, ACompleteInputReplacesAsUsual) {
  writeFile(dir.file("Map101"), mapFile(2, 10, 10));
  writeFile(dir.file("out"), "earlier output");
  dialogs.answer(dir.file("out"));
  DataRotateAndFlip(ctx, state);
  EXPECT_NE(readFile(dir.file("out")), "earlier output");
  EXPECT_TRUE(ctx.text("StaticTextRotateResult").starts_with("100 tiles expected, 100 tiles written."));
  EXPECT_EQ(ctx.text("StaticTextRotateResult").find("ends early"), std::string::npos);
}

// Tiles without a line are written as lines of their index and empty fields: their bytes are
// bounded like zeros, so a head that names a large map over a few lines writes no huge file.
TEST_F(MapDataCutInput, TransposedPlaceholdersAreBoundedByTheInputsSize) {
  writeFile(dir.file("Map101"), "41\r4800 X Max\r4800 Y Max\r&\r0\ta\r#\r");
  writeFile(dir.file("out"), "earlier output");
  dialogs.answer(dir.file("out"));
  DataRotateAndFlip(ctx, state);
  EXPECT_EQ(dialogs.messages.back(), zeroBudgetMessage("Map101"));
  EXPECT_EQ(readFile(dir.file("out")), "earlier output");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
}

}  // namespace
}  // namespace wendrake
