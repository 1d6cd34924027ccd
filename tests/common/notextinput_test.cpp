// A file that is no text (a disk image, an archive, a file of zeros) chosen where a text file of the
// game formats belongs: every reader of the line utilities refuses it with its usual message after a
// few pages, never reading gigabytes one line at a time while the window stands frozen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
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

// What this process has read from files so far, as the system counts it: whichever layer reads.
int64_t bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no read count in /proc/self/io";
  return 0;
}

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
  const int fd = open(zeros.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, int64_t{8} << 30), 0);  // sparse: it takes no room on the disk
  close(fd);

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
       "invalid headerID length found."},
      {"translation table",
       [](const std::string& path, ScopedScriptedDialogs& dialogs, const TempDir&) {
         ScriptedContext ctx;
         MapWindowState state;
         const FileItem file(path);
         EXPECT_FALSE(ReadTranslationTable(ctx, state, &file));
         return messages(dialogs);
       },
       "no header informations found."},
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
       std::string(kMsgUnexpectedEnd) + " " + endedEarlySentence("zeros", kNoTileLines)},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    ScopedScriptedDialogs dialogs;
    const int64_t before = bytesReadSoFar();
    EXPECT_EQ(r.run(zeros, dialogs, dir), r.said);
    EXPECT_LT(bytesReadSoFar() - before, int64_t{16} << 20);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
  }
}

}  // namespace
}  // namespace wendrake
