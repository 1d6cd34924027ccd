// A file that is no text (a disk image, an archive, a file of zeros) chosen where a text file of the
// game formats belongs: every reader of the line utilities refuses it after a few pages, saying where
// it is no text, never reading gigabytes one line at a time while the window stands frozen.
#include <gtest/gtest.h>

#include <functional>

#include "common/enginesteps.h"
#include "common/filetypes.h"
#include "mapdata/dataconvertshrink.h"
#include "mapdata/mapdatafile.h"
#include "mapdata/mapfilecheck.h"
#include "mapdata/translationtablefile.h"
#include "scenarios/battleconvert.h"
#include "support/testfiles.h"

namespace wendrake {
namespace {

using test::TempDir;

struct Reader {
  const char* what;
  // Runs the reader on the file at `path`; what it says.
  std::function<std::string(const std::string& path, ScopedScriptedDialogs& dialogs, const TempDir& dir)> run;
  std::string said;
};

std::string messages(const ScopedScriptedDialogs& dialogs) {
  std::string text;
  for (const std::string& m : dialogs.messages) text += m;
  return text;
}

TEST(NoTextInput, EightGibibytesOfZerosAreRefusedAfterAFewPages) {
  FileTypes::_Initialize();
  TempDir dir;
  const std::string zeros = dir.file("zeros");
  test::writeFile(zeros, "");
  test::makeSparse(zeros, int64_t{8} << 30);  // it takes no room on the disk

  const Reader readers[] = {
      {"map data file check",
       [](const std::string& path, ScopedScriptedDialogs&, const TempDir&) {
         return CheckMapDataFile(FileItem(path)).status;
       },
       "no valid end-of-line seperator found - action stopped!"},
      {"battle conversion",
       [](const std::string& path, ScopedScriptedDialogs& dialogs, const TempDir&) {
         ScriptedContext ctx;
         dialogs.answer(path);
         BattleConvertCC2(ctx);
         return messages(dialogs);
       },
       "invalid headerID length found. " + noTextSentence(zeros, TextEnd::NulByte, 1, "")},
      {"translation table",
       [](const std::string& path, ScopedScriptedDialogs& dialogs, const TempDir&) {
         ScriptedContext ctx;
         MapWindowState state;
         const FileItem file(path);
         EXPECT_FALSE(ReadTranslationTable(ctx, state, &file));
         return messages(dialogs);
       },
       "the translation table \"" + FileItem(zeros).absolutePath() + "\" " + noTextClause(TextEnd::NulByte, 1) +
           ". No table is in use."},
      {"map data conversion",
       [](const std::string& path, ScopedScriptedDialogs& dialogs, const TempDir& dir) {
         ScriptedContext ctx;
         MapWindowState state;
         state.InputFileName = path;
         state.ValidFileSelected = true;  // checked before another program wrote it
         dialogs.answer(dir.file("out"));
         DataConvertShrink(ctx, state, -1, 2, -1, -1, -1, -1);
         return messages(dialogs);
       },
       std::string(kMsgUnexpectedEnd) + " " + test::raised(noTextSentence(zeros, TextEnd::NulByte, 1, kNoTileLines))},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    ScopedScriptedDialogs dialogs;
    const int64_t before = test::bytesReadSoFar();
    ASSERT_GE(before, 0) << "no read count in /proc/self/io";
    EXPECT_EQ(r.run(zeros, dialogs, dir), r.said);
    EXPECT_LT(test::bytesReadSoFar() - before, int64_t{16} << 20);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
  }
}

}  // namespace
}  // namespace wendrake
