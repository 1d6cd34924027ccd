// A map data file cut short (a copy that stopped at 90 %) given to every map data engine: the
// degraded result never replaces a file that stood under the output's name, and the report names the
// input and what it lacks, whether the result was written or the existing file kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

using test::bytesReadSoFar;
using test::fileExists;
using test::linesOf;
using test::repeated;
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

// Each engine asks for its files in its own order; `out` answers the output's dialog.
struct Engine {
  const char* name;
  std::function<void(MapDataCutInput&, const std::string& out)> run;
  const char* report;  // its status text, or "" for its last message
  const char* needed;  // which tile lines it needs (and lacks), as its report says
  bool readsRecords;   // whether it reads the lines behind the tile end line (the join copies them)
  bool readsTail;      // whether it reads the lines behind a second "#" line too (the conversion does)

  // The file `name` of the test's folder as the report names it: a page's status text by its name, a
  // message box by its whole path.
  std::string named(const MapDataCutInput& t, const std::string& name) const {
    return *report ? name : t.dir.file(name);
  }
};

std::vector<Engine> engines() {
  return {
      {"shrink",
       [](MapDataCutInput& t, const std::string& out) {
         t.dialogs.answer(out);
         DataConvertShrink(t.ctx, t.state, -1, -1, -1, -1, -1, -1);
       },
       "StaticTextShrinkResult", "the crop keeps (tile 7)", true, true},
      {"expand",
       [](MapDataCutInput& t, const std::string& out) {
         t.dialogs.answer(out);
         DataExpand(t.ctx, t.state, -1, -1, 1, 1, 1, 1, "0", 10);
       },
       "StaticTextExpandResult", "its head names", true, false},
      {"transpose",
       [](MapDataCutInput& t, const std::string& out) {
         t.dialogs.answer(out);
         DataRotateAndFlip(t.ctx, t.state);
       },
       "StaticTextRotateResult", "its head names", true, false},
      {"join",
       [](MapDataCutInput& t, const std::string& out) {
         writeFile(t.dir.file("second"), mapFile(2, 2, 2));
         t.dialogs.answer(t.dir.file("Map101"));
         t.dialogs.answer(t.dir.file("second"));
         t.dialogs.answer(out);
         DataJoin(t.ctx, 0, 0);
       },
       "", "its head names", false, false},
  };
}

TEST_F(MapDataCutInput, NeverReplacesAFileAndIsAlwaysSaid) {
  for (const Engine& e : engines()) {
    SCOPED_TRACE(e.name);
    const std::string ended =
        endedEarlySentence(e.named(*this, "Map101"), "10 tile lines and the tile end line (\"#\") are missing");
    auto report = [&] { return *e.report ? ctx.text(e.report) : dialogs.messages.back(); };
    // Over a file that stood there: it stays byte for byte.
    writeFile(dir.file("out"), "earlier output");
    e.run(*this, dir.file("out"));
    EXPECT_EQ(readFile(dir.file("out")), "earlier output");
    EXPECT_TRUE(test::endsWithSaid(report(), ended + keptExistingSentence(e.named(*this, "out")))) << report();
    // The input chosen as its own output.
    e.run(*this, dir.file("Map101"));
    EXPECT_EQ(readFile(dir.file("Map101")), cut);
    EXPECT_TRUE(test::endsWithSaid(report(), ended + keptExistingSentence(e.named(*this, "Map101")))) << report();
    // Where no file stood the degraded result is written, and said to be so.
    std::filesystem::remove(dir.file("out"));
    e.run(*this, dir.file("out"));
    EXPECT_TRUE(fileExists(dir.file("out")));
    EXPECT_TRUE(test::endsWithSaid(report(), ended)) << report();
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
  }
}

// A file whose tile end line is there but which lacks a tile line (one deleted by hand, a head
// naming more tiles than the lines hold) gives a map short of a tile: degraded like a cut file, and
// the counts say what the input held.
TEST_F(MapDataCutInput, AFileLackingATileLineIsDegradedLikeACutOne) {
  const std::string whole = mapFile(2, 6, 6);
  const size_t at = whole.find("\r7\t") + 1;
  const std::string lacking = whole.substr(0, at) + whole.substr(whole.find('\r', at) + 1);
  for (const Engine& e : engines()) {
    SCOPED_TRACE(e.name);
    writeFile(dir.file("Map101"), lacking);
    writeFile(dir.file("out"), "earlier output");
    dialogs.messages.clear();
    e.run(*this, dir.file("out"));
    EXPECT_EQ(readFile(dir.file("out")), "earlier output");
    // The look before the dialog counts as the run does: the dialog offers no replacing.
    EXPECT_FALSE(dialogs.requests.back().request.offersReplacing);
    const std::string report = *e.report ? ctx.text(e.report) : dialogs.messages.back();
    EXPECT_TRUE(test::endsWithSaid(
        report, lacksSentence(e.named(*this, "Map101"), std::string("1 of the 36 tile lines ") + e.needed) +
                    keptExistingSentence(e.named(*this, "out"))))
        << report;
    EXPECT_EQ(report.find("36 tiles written"), std::string::npos) << report;
  }
  EXPECT_EQ(ctx.text("StaticTextShrinkResult").substr(0, 46), "36 tiles expected, 35 tiles made, none written");
}

// A file cut short is known to be so before its output is named: the dialog does not offer to
// replace a file, which the result would not.
TEST_F(MapDataCutInput, TheSaveDialogOffersNoReplacingForAResultKnownToBeDegraded) {
  dialogs.answer(dir.file("out"));
  DataConvertShrink(ctx, state, -1, -1, -1, -1, -1, -1);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_FALSE(dialogs.requests[0].request.offersReplacing);
  writeFile(dir.file("Map101"), mapFile(2, 10, 10));
  dialogs.answer(dir.file("out"));
  DataConvertShrink(ctx, state, -1, -1, -1, -1, -1, -1);
  EXPECT_TRUE(dialogs.requests.back().request.offersReplacing);
}

// Expansion margins around what the file holds are the user's; filler for the tiles a head names
// but the file does not hold counts against the zero budget: a 1.4 KB file whose head names 4800 x
// 4800 tiles stops before anything is written, rather than give 400 MB.
TEST_F(MapDataCutInput, ExpansionFillerForTilesTheFileDoesNotHoldIsBounded) {
  writeFile(dir.file("Map101"), "41\r4800 X Max\r4800 Y Max\r&\r" + repeated("0\ta\t1\r", 1) + "#\r");
  writeFile(dir.file("out"), "earlier output");
  dialogs.answer(dir.file("out"));
  DataExpand(ctx, state, -1, -1, 480, 480, 480, 480, "0", 10);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"input file \"" + dir.file("Map101") +
                                                       "\" names far more data than it holds: the run stopped rather "
                                                       "than write more zeros than the file's own size."});
  EXPECT_EQ(dialogs.requests.size(), 0u);  // refused before the output is named
  EXPECT_EQ(readFile(dir.file("out")), "earlier output");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
  // The same margins around a file that holds what its head names are written as asked.
  writeFile(dir.file("Map101"), mapFile(2, 3, 3));
  dialogs.messages.clear();
  dialogs.answer(dir.file("out"));
  DataExpand(ctx, state, -1, -1, 200, 200, 200, 200, "0", 10);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(linesOf(readFile(dir.file("out")))[1], "403 X Max");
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
  EXPECT_EQ(dialogs.messages.back(), zeroBudgetMessage(FileItem(dir.file("Map101"))));
  EXPECT_EQ(readFile(dir.file("out")), "earlier output");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);
}

// What no text of the game formats holds (a NUL byte, a line without end) ends what a run reads as
// text: a result that misses what followed is degraded and said; what is carried as it stands (the
// tail behind a second "#" line, all behind the tile end line for the join) goes whole, NUL bytes
// included. The look before the dialog reads with the same reader, so it agrees with the run.
TEST_F(MapDataCutInput, WhereTheTextStopsTheResultIsDegradedAndSaid) {
  const std::string nul("\0", 1);
  const std::string longLine(70000, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    bool inRecords;  // where the text stops: behind the tile end line, or before it
    bool inTail;     // behind a second "#" line
    int64_t line;    // the line the reader gives up on
    TextEnd why;
    const char* missing;  // for a stop before the tile end line
  };
  const Case cases[] = {
      {"a NUL byte in a record", mapFile(2, 2, 2, {"1\trecord", "2\tre" + nul + "cord", "3\trecord", "#", "tail"}), true,
       false, 12, TextEnd::NulByte, ""},
      {"a NUL byte in the tail", mapFile(2, 2, 2, {"1\trecord", "#", "ta" + nul + "il", "more"}), true, true, 13,
       TextEnd::NulByte, ""},
      {"a tile line of 70,000 bytes", mapFile(2, 2, 2).replace(mapFile(2, 2, 2).find("\r1\t") + 1, 1, longLine), false,
       false, 7, TextEnd::EndlessLine, "3 tile lines and the tile end line (\"#\") are missing"},
  };
  for (const Engine& e : engines())
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(e.name) + ", " + c.what);
      writeFile(dir.file("Map101"), c.bytes);
      writeFile(dir.file("out"), "earlier output");
      dialogs.messages.clear();
      e.run(*this, dir.file("out"));
      const bool stops = c.inTail ? e.readsTail : !c.inRecords || e.readsRecords;
      EXPECT_EQ(dialogs.requests.back().request.offersReplacing, !stops);
      const std::string report = *e.report ? ctx.text(e.report) : dialogs.messages.empty() ? "" : dialogs.messages.back();
      if (!stops) {
        // Carried as it stands: the tail behind the tile end line, byte for byte.
        EXPECT_TRUE(dialogs.messages.empty()) << report;
        const std::string tail = c.bytes.substr(c.bytes.rfind("\r#\r"));
        EXPECT_TRUE(readFile(dir.file("out")).ends_with(tail)) << readFile(dir.file("out")).size();
        continue;
      }
      EXPECT_EQ(readFile(dir.file("out")), "earlier output");
      const std::string missing = c.inRecords ? kNotCarriedOver : c.missing;
      EXPECT_TRUE(test::endsWithSaid(report, noTextSentence(e.named(*this, "Map101"), c.why, c.line, missing) +
                                   keptExistingSentence(e.named(*this, "out"))))
          << report;
      EXPECT_EQ(report.find("4 tiles written"), std::string::npos) << report;
    }
}

// A valid head followed by 64 MiB without a line end: the look before the dialog gives up where the
// run does, after 64 KiB, instead of reading the whole file first.
TEST_F(MapDataCutInput, TheLookBeforeTheDialogReadsNoFurtherThanTheRun) {
  const std::string head = "41 test map\r2 X Max\r2 Y Max\rIdx\r&\r";
  writeFile(dir.file("Map101"), head + std::string(size_t{64} << 20, 'x'));
  for (const Engine& e : engines()) {
    SCOPED_TRACE(e.name);
    int64_t readBeforeDialog = -1;
    const int64_t before = bytesReadSoFar();
    ASSERT_GE(before, 0) << "no read count in /proc/self/io";
    dialogs.whileOpen = [&](const DialogRecord& r) {
      if (r.kind == DialogKind::SaveFile) readBeforeDialog = bytesReadSoFar() - before;
    };
    e.run(*this, dir.file("out"));
    EXPECT_GE(readBeforeDialog, 0);
    EXPECT_LT(readBeforeDialog, int64_t{1} << 20);
    EXPECT_FALSE(dialogs.requests.back().request.offersReplacing);
    const std::string report = *e.report ? ctx.text(e.report) : dialogs.messages.back();
    EXPECT_TRUE(test::endsWithSaid(report, noTextSentence(e.named(*this, "Map101"), TextEnd::EndlessLine, 6,
                                                "4 tile lines and the tile end line (\"#\") are missing")))
        << report;
    std::filesystem::remove(dir.file("out"));
  }
  dialogs.whileOpen = nullptr;
}

// Another program appends to the input while the save dialog is open (a file over the stream's
// buffer, NUL bytes appended; a 40 x 40 map, 70,000 bytes without a line end): the run reads what the
// file held when it was opened, ends, and says what it made.
TEST_F(MapDataCutInput, AnInputThatGrowsWhileTheDialogIsOpenNeverHangsARun) {
  struct Growth {
    std::string map;
    std::string appended;
  };
  const Growth growths[] = {{mapFile(3, 60, 60), std::string(100, '\0')}, {mapFile(2, 40, 40), std::string(70000, 'x')}};
  const std::vector<Engine> all = engines();
  for (const Growth& g : growths)
    for (const Engine& e : std::vector<Engine>(all.begin(), all.begin() + 3)) {
      SCOPED_TRACE(std::string(e.name) + ", " + std::to_string(g.map.size()) + " bytes");
      ASSERT_TRUE(g.map.size() > (size_t{256} << 10) || g.appended.size() > kMaxTextLineBytes);
      writeFile(dir.file("Map101"), g.map);
      dialogs.whileOpen = [&](const DialogRecord&) {
        std::ofstream(dir.file("Map101"), std::ios::binary | std::ios::app) << g.appended;
      };
      ctx.texts.clear();
      e.run(*this, dir.file("out"));
      EXPECT_NE(ctx.text(e.report).find(" tiles expected, "), std::string::npos) << ctx.text(e.report);
      EXPECT_EQ(dialogs.pendingAnswers(), 0u);
      std::filesystem::remove(dir.file("out"));
    }
  dialogs.whileOpen = nullptr;
}


// Another program cuts the input to half, or copies a shorter file over it, while the save dialog is
// open, on a map larger than the stream's buffer so that the run meets the cut as it reads: every engine
// says the input was cut while it was read, and nothing it did not read (no NUL byte, no records).
TEST_F(MapDataCutInput, AnInputCutWhileTheDialogIsOpenIsSaidToBeCut) {
  const std::string whole = mapFile(2, 120, 120);
  ASSERT_GT(whole.size(), size_t{512} << 10);
  struct Cut {
    const char* what;
    std::function<void(const std::string& path)> apply;
  };
  const Cut cuts[] = {
      {"cut to half", [&](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), int64_t(whole.size() / 2)), 0); }},
      {"a shorter copy written over it", [](const std::string& path) { writeFile(path, mapFile(2, 10, 10)); }},
  };
  for (const Engine& e : engines())
    for (const Cut& c : cuts) {
      SCOPED_TRACE(std::string(e.name) + ", " + c.what);
      writeFile(dir.file("Map101"), whole);
      writeFile(dir.file("out"), "earlier output");
      dialogs.messages.clear();
      ctx.texts.clear();
      dialogs.whileOpen = [&](const DialogRecord& r) {
        if (r.kind == DialogKind::SaveFile) c.apply(dir.file("Map101"));
      };
      e.run(*this, dir.file("out"));
      dialogs.whileOpen = nullptr;
      const std::string report = *e.report ? ctx.text(e.report) : dialogs.messages.back();
      EXPECT_EQ(readFile(dir.file("out")), "earlier output");
      EXPECT_NE(report.find(kCutWhileRead), std::string::npos) << report;
      EXPECT_EQ(report.find("NUL"), std::string::npos) << report;
      EXPECT_EQ(report.find("additional datas"), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace wendrake
