#include "utilities/eolconvert.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>

#include "common/lineutils.h"
#include "platform/io/filewords.h"
#include "platform/io/macinfo.h"
#include "support/testfiles.h"
#include "utilities/eolfixtures.h"
#include "utilities/eolfoldertree.h"
#include "support/refusedmemory.h"
#include "support/systemcallhooks.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

struct Case {
  std::string in;
  int32_t mode;
  std::string out;
};

TEST(ConvertLineEnds, EveryLineEndsWithTheModesLineEnd) {
  const Case cases[] = {
      {"a\rb\r", 3, "a\r\nb\r\n"},
      {"a\r\nb\r\n", 2, "a\rb\r"},
      {"a\nb\n", 2, "a\rb\r"},
      {"a\nb\n", 3, "a\r\nb\r\n"},
      {"a\rb\r", 2, "a\rb\r"},            // already so: rewritten to the same bytes
      {"a\r\nb\r\n", 3, "a\r\nb\r\n"},
      {"a\rb", 2, "a\rb\r"},              // a missing last line end is added
      {"a\r\n\r\nb", 2, "a\r\rb\r"},      // blank lines stay
      {"a\r\rb\r", 3, "a\r\n\r\nb\r\n"},
      {"\r\n\r\nx", 2, "\r\rx\r"},
      {"", 3, ""},
      {"abc", 3, "abc\r\n"},              // no line end at all: one line
      {"abc\r\n", 2, "abc\r"},            // line ends only at the very end ...
      {"a\r\n\r\n", 2, "a\r\r"},          // ... still split the lines
      {"\r\r", 3, "\r\n\r\n"},
      {"\n", 2, "\r"},
      // CR text: LF vanishes wherever it stands, so CR and CR LF lines come out alike, and an LF
      // after the last CR makes no line.
      {"a\rb\r\nc\r", 3, "a\r\nb\r\nc\r\n"},
      {"a\rb\nc\r", 2, "a\rbc\r"},
      {"a\rb\r\n", 2, "a\rb\r"},
      // CR LF and LF text: a lone CR joins its line to the next; after the last line end it is no line.
      {"a\r\nb\rc\r\n", 2, "a\rbc\r"},
      {"a\nb\n\r", 3, "a\r\nb\r\n"},
      // Bytes other than CR and LF are kept as they are.
      {std::string("\0\xff\x1a\r\x80", 5), 3, std::string("\0\xff\x1a\r\n\x80\r\n", 8)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convertLineEnds(c.in, c.mode), c.out) << testing::PrintToString(c.in) << " mode " << c.mode;
    // Fed and handed on in the smallest pieces, the result is the same.
    std::string pieces;
    LineEndConverter converter(eolCodeOf(c.in, true), c.mode, 1, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      pieces.append(piece);
    });
    for (char byte : c.in) converter.feed(std::string_view(&byte, 1));
    converter.finish();
    EXPECT_EQ(pieces, c.out);
  }
}

TEST(ConvertTextFile, RewritesTheWholeFileInPlace) {
  TempDir dir;
  // Lines longer than the line reader's 4,096 bytes, and than the pieces the file is read in, survive
  // whole.
  const std::string longLine(1500000, 'x');
  const std::string other(4097, 'y');
  writeFile(dir.file("f"), longLine + "\r" + other + "\r\n");
  writeFile(dir.file("empty"), "");
  FileItem file(dir.file("f"));
  FileItem empty(dir.file("empty"));
  ASSERT_TRUE(ConvertTextFile(&file, 3).converted);
  EXPECT_EQ(readFile(dir.file("f")), longLine + "\r\n" + other + "\r\n");
  EXPECT_TRUE(ConvertTextFile(&empty, 3).converted);
  EXPECT_EQ(readFile(dir.file("empty")), "");
  EXPECT_EQ(FileItem(dir.path()).count(), 2);  // no temporary file left behind
}

// The engine runs with no event processing, so the window repaints only when the run asks: once the
// dialog has closed, before the file's conversion ends (the dialog's pixels would stay over the list
// until then), and piece by piece while a big file converts; in a run for a file and one for a folder.
TEST(ConvertTextFile, TheWindowRepaintsOnceTheDialogClosedAndWhileABigFileConverts) {
  TempDir dir;
  const std::string path = dir.file("Scenario");
  constexpr size_t kPieces = 5;  // of the 256 KiB the file is read in
  std::string text;
  while (text.size() < kPieces * (256 << 10)) text += "a short line\n";
  std::string converted = text;
  std::replace(converted.begin(), converted.end(), '\n', '\r');
  for (const bool folderRun : {false, true}) {
    SCOPED_TRACE(folderRun ? "a folder" : "a file");
    writeFile(path, text);
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    size_t whileConverting = 0;
    ctx.onRefresh = [&](int) {
      if (ctx.rowCount(kListFilesDone) != 1 || ctx.cell(kListFilesDone, 0, 0) != "-") return;
      EXPECT_EQ(dialogs.requests.size(), 1u);
      ++whileConverting;
    };
    dialogs.answer(folderRun ? dir.path() : path);
    if (folderRun) {
      AskForThisFolder(ctx, 2, EolFileChoice{.scanOnlyNames = false});
    } else {
      AskForThisFile(ctx, 2);
    }
    EXPECT_EQ(readFile(path), converted);
    EXPECT_EQ(ctx.cell(kListFilesDone, 0, 0), "ok");
    EXPECT_GE(whileConverting, kPieces);
  }
}

// Over another user's file, the converted text is copied over the file in place once it is whole: the
// window repaints piece by piece during that copy too (a window that covered it would otherwise leave
// its pixels there for as long as the copy of a big file takes).
TEST(ConvertTextFile, TheWindowRepaintsWhileTheTextIsCopiedOverAnotherUsersFileInPlace) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.file("Scenario");
  constexpr size_t kPieces = 5;  // of the 1 MiB the copy writes at a time
  std::string text;
  while (text.size() < kPieces * (1 << 20)) text += "a short line\n";
  std::string converted = text;
  std::replace(converted.begin(), converted.end(), '\n', '\r');
  writeFile(path, text);
  ASSERT_EQ(chown(path.c_str(), 1234, 100), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  const gid_t users[] = {100};
  ASSERT_EQ(setgroups(1, users), 0);
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  bool copying = false;
  size_t whileCopying = 0;
  ctx.onRefresh = [&](int) { whileCopying += copying ? 1 : 0; };
  dialogs.answer(path);
  {
    test::WithoutRootRights unprivileged;
    if (!unprivileged.ok()) {
      setgroups(0, nullptr);
      GTEST_SKIP() << "cannot give up root's rights";
    }
    const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
        .stepping = [&](const std::string& call, const std::string& p) {
          if (call == "pwrite" && p == path) copying = true;
          if (call == "fsync" && p == path) copying = false;
        }});
    AskForThisFile(ctx, 2);
  }
  setgroups(0, nullptr);
  EXPECT_EQ(readFile(path), converted);
  EXPECT_EQ(ctx.cell(kListFilesDone, 0, 0), "ok");
  EXPECT_GE(whileCopying, kPieces - 1);
}

// A folder moved while the new text is copied over another user's file in place takes the file along:
// the row and the message name the file where it stands at the end, and say the move; where the folder
// was also made read-only, the temporary file it keeps is named there, with the file it copies.
TEST(ConvertTextFile, AFolderMovedWhileTheTextIsCopiedOverAFileNamesItWhereItStands) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "moved and made read-only" : "moved");
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string data = dir.file("DATA"), base = data + "/BASE", moved = data + "/BASE2";
    ASSERT_EQ(mkdir(data.c_str(), 0777), 0);
    ASSERT_EQ(chmod(data.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(base.c_str(), 0777), 0);
    ASSERT_EQ(chown(base.c_str(), 65534, 65534), 0);
    const std::string text = "a line\nanother line\n";
    writeFile(base + "/Teams", text);
    ASSERT_EQ(chown((base + "/Teams").c_str(), 1234, 100), 0);
    ASSERT_EQ(chmod((base + "/Teams").c_str(), 0664), 0);
    const gid_t users[] = {100};
    ASSERT_EQ(setgroups(1, users), 0);
    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    dialogs.answer(base + "/Teams");
    {
      test::WithoutRootRights unprivileged;
      if (!unprivileged.ok()) {
        setgroups(0, nullptr);
        GTEST_SKIP() << "cannot give up root's rights";
      }
      bool done = false;
      const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
          .stepping = [&](const std::string& call, const std::string& p) {
            if (done || call != "pwrite" || !p.ends_with("/Teams")) return;
            done = true;
            EXPECT_EQ(rename(base.c_str(), moved.c_str()), 0);
            if (readOnly) {
              EXPECT_EQ(chmod(moved.c_str(), 0555), 0);
            }
          }});
      AskForThisFile(ctx, 2);
    }
    setgroups(0, nullptr);
    ASSERT_EQ(chmod(moved.c_str(), 0777), 0);
    EXPECT_EQ(readFile(moved + "/Teams"), "a line\ranother line\r");
    EXPECT_EQ(ctx.lists[kListFilesDone].rows.at(0), (std::vector<std::string>{"ok", "ok", moved + "/Teams"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const std::string& said = dialogs.messages[0];
    EXPECT_TRUE(said.starts_with("The folder of the file \"" + base + "/Teams\" was moved during the run; the file "
                                 "now stands at \"" + moved + "/Teams\".")) << said;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(moved))
      if (entry.path().filename().string().starts_with(".wendrake-")) left.push_back(entry.path().string());
    ASSERT_EQ(left.size(), readOnly ? 1u : 0u);
    if (readOnly) {
      EXPECT_NE(said.find("\"" + left[0] + "\" could not be removed"), std::string::npos) << said;
      EXPECT_NE(said.find("holds a copy of the result written to \"" + moved + "/Teams\""), std::string::npos) << said;
    }
    EXPECT_EQ(said.find("\"" + base + "/Teams\"", said.find("now stands at")), std::string::npos)
        << "a path where nothing stands: " << said;
  }
}

// A folder moved as the new text begins: the message says where the file stands now and that it was kept,
// and never that the file changed because its path names nothing now.
TEST(ConvertTextFile, AFolderMovedAsTheNewTextBeginsSaysTheMoveOnce) {
  TempDir dir;
  const std::string folder = dir.file("texts"), moved = dir.file("moved");
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  writeFile(folder + "/Ops", "a\rb\r");
  const FileItem file(folder + "/Ops");
  std::optional<EolConversion> result;
  {
    bool done = false;
    const test::SystemCallHooks hooks([](const std::string&) {}, [&](const std::string&) {
      if (done) return;
      done = true;
      EXPECT_EQ(rename(folder.c_str(), moved.c_str()), 0);
    });
    result.emplace(ConvertTextFile(&file, 3));
  }
  EXPECT_FALSE(result->converted);
  EXPECT_EQ(result->message, "could not convert \"" + folder + "/Ops\": its folder \"" + folder + "\" was moved to \"" +
                                moved + "\" while the run wrote it. The existing file \"" + moved +
                                "/Ops\" was kept unchanged.");
  EXPECT_EQ(readFile(moved + "/Ops"), "a\rb\r");
}

// A conversion whose name may not have reached the disk (its folder's flush refused) may be lost after
// a restart: it is not counted as converted, and the message says why.
TEST(ConvertTextFile, AConversionWhoseFolderCouldNotBeFlushedIsNotCountedConverted) {
  TempDir dir;
  writeFile(dir.file("f"), "a\rb\r");
  FileItem file(dir.file("f"));
  std::optional<EolConversion> result;
  {
    const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
        .refusing = [&](const std::string& call, const std::string& at) {
          return call == "fsync" && at == dir.path() ? EIO : 0;
        }});
    result.emplace(ConvertTextFile(&file, 3));
  }
  EXPECT_FALSE(result->converted);
  EXPECT_TRUE(result->read);
  EXPECT_EQ(result->message, "could not convert \"" + dir.file("f") + "\" for sure. The name of the file \"" +
                                dir.file("f") +
                                "\" may not have reached the disk: its folder could not be flushed (the disk reported "
                                "an input/output error), so after a restart the file may be missing, or the file "
                                "that stood there before may stand there again; a temporary file beside it, named "
                                "\".wendrake-\" or \".wendrake-swap-\" and six letters, may then hold it whole.");
}

TEST(ConvertTextFile, ReplacedFileKeepsPermissionsMacCodesAndLinks) {
  TempDir dir;
  writeFile(dir.file("Teams"), "a\rb\r");
  ASSERT_EQ(chmod(dir.file("Teams").c_str(), 0640), 0);
  stampMacInfo(dir.file("Teams"), "TEXT", "ZIVO");
  const bool macCodes = readMacInfo(dir.file("Teams")).type == "TEXT";
  ASSERT_EQ(symlink("Teams", dir.file("link").c_str()), 0);

  FileItem link(dir.file("link"));
  ASSERT_TRUE(ConvertTextFile(&link, 3).converted);
  EXPECT_EQ(readFile(dir.file("Teams")), "a\r\nb\r\n");
  EXPECT_TRUE(link.isLink());
  struct stat st {};
  ASSERT_EQ(stat(dir.file("Teams").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (macCodes) {
    EXPECT_EQ(readMacInfo(dir.file("Teams")).type, "TEXT");
    EXPECT_EQ(readMacInfo(dir.file("Teams")).creator, "ZIVO");
  }
}

// Another user's text (written over in place), saved a moment ago on a file system of whole-second
// times that takes room only by lengthening a file (ext3): converted in its own place with no other
// program about, it is converted, and the copy's own zeros are never taken for another program's write.
TEST(ConvertTextFile, ATextSavedAMomentAgoIsConvertedInPlaceWhereRoomIsTakenOnlyByLengthening) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.file("Ops");
  writeFile(path, "a\rb\r");
  ASSERT_EQ(chown(path.c_str(), 1234, 100), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  const gid_t users[] = {100};
  ASSERT_EQ(setgroups(1, users), 0);
  std::optional<EolConversion> result;
  bool lengthened = false;
  {
    test::WithoutRootRights unprivileged;
    const test::SystemCallHooks ext3(test::SystemCallHooks::Hooks{
        .refusing = [](const std::string& call, const std::string&) { return call == "fallocate" ? EOPNOTSUPP : 0; },
        .wholeSecondTimes = [&](const std::string& p) { return p == path; },
        .stepping = [&](const std::string& call,
                        const std::string& p) { lengthened = lengthened || (call == "posix_fallocate" && p == path); }});
    const FileItem file(path);
    if (unprivileged.ok()) result.emplace(ConvertTextFile(&file, 3));
  }
  setgroups(0, nullptr);
  if (!result || !result->read) GTEST_SKIP() << "cannot give up root's rights";
  EXPECT_TRUE(lengthened);
  EXPECT_TRUE(result->converted);
  EXPECT_EQ(result->message, "");
  EXPECT_EQ(readFile(path), "a\r\nb\r\n");
  EXPECT_EQ(FileItem(dir.path()).count(), 1);  // no temporary file left behind
}

// Memory refused at any moment of a conversion over another user's text on a file system that takes
// room only by lengthening a file (ext3), the folder made read-only right then: a file said to be left
// as it was is byte for byte what it was (never its old bytes followed by the copy's zeros), and every
// temporary file the run could not remove is named, holding what its sentence says.
TEST(ConvertTextFile, MemoryRefusedAtAnyMomentLeavesTheFileAsItIsSaid) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string folder = dir.file("texts"), path = folder + "/Ops";
  const std::string old = "a\rb\rc\rd\r", converted = "a\r\nb\r\nc\r\nd\r\n";
  const gid_t users[] = {100};
  ASSERT_EQ(setgroups(1, users), 0);
  bool came = true;
  int64_t nth = 1;
  for (; came && nth < 5000; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " refused");
    std::filesystem::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    writeFile(path, old);
    ASSERT_EQ(chown(path.c_str(), 1234, 100), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    std::optional<EolConversion> result;
    {
      test::WithoutRootRights unprivileged;
      if (!unprivileged.ok()) {
        setgroups(0, nullptr);
        GTEST_SKIP() << "cannot give up root's rights";
      }
      const test::SystemCallHooks ext3(test::SystemCallHooks::Hooks{
          .refusing = [](const std::string& call, const std::string&) { return call == "fallocate" ? EOPNOTSUPP : 0; }});
      const FileItem file(path);
      test::RefusedMemory memory(nth, [&] { chmod(folder.c_str(), 0555); });
      result.emplace(ConvertTextFile(&file, 3));
      came = memory.refused();
      chmod(folder.c_str(), 0777);
    }
    // The conversion's message, and what a run's end says besides (nothing here).
    const std::string said = result->message + test::takeDueWords();
    SCOPED_TRACE(said);
    const std::string bytes = readFile(path);
    if (said.find("It was left as it was") != std::string::npos) {
      EXPECT_EQ(bytes, old);
    }
    if (said.find("in part") == std::string::npos && said.find("zeros") == std::string::npos) {
      EXPECT_TRUE(bytes == old || bytes == converted) << bytes;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string p = entry.path().string();
      if (p == path) continue;
      EXPECT_NE(said.find("\"" + p + "\""), std::string::npos) << "unnamed: " << p;
      // The sentence that names it (paths hold no ". ").
      const size_t at = said.find("\"" + p + "\"");
      if (at == std::string::npos) continue;
      const size_t start = said.rfind(". ", at), end = said.find(". ", at);
      const std::string sentence = said.substr(start == std::string::npos ? 0 : start, end == std::string::npos ? std::string::npos : end - start);
      if (sentence.find("whole result") != std::string::npos) {
        EXPECT_EQ(readFile(p), converted);
      }
    }
  }
  setgroups(0, nullptr);
  EXPECT_GT(nth, 3);
}

// Memory refused at any moment of a conversion, its folder moved right then: once the run has opened the
// file (before, it cannot know where it went), whatever the message says of it, it says where the file
// stands, before the new text is begun as well as after, and so does its row (a file converted before the
// refusal too).
TEST(ConvertTextFile, MemoryRefusedAsTheFolderIsMovedNamesTheFileWhereItStands) {
  TempDir dir;
  const std::string folder = dir.file("texts"), moved = dir.file("moved");
  bool namedWhereItStands = false, namedSoBeforeTheNewText = false;
  bool came = true;
  int64_t nth = 1;
  for (; came && nth < 5000; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " refused");
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(moved);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    writeFile(folder + "/Ops", "a\rb\r");
    const FileItem file(folder + "/Ops");
    std::optional<EolConversion> result;
    bool begun = false;
    {
      test::RefusedMemory memory(nth, [&] {
        begun = FileItem(folder).count() > 1;
        std::filesystem::rename(folder, moved);
      });
      result.emplace(ConvertTextFile(&file, 3));
      came = memory.refused();
    }
    if (!came) std::filesystem::rename(folder, moved);
    const std::string said = result->message + test::takeDueWords();
    SCOPED_TRACE(said);
    if (said.find("\"" + moved + "/Ops\"") != std::string::npos) {
      namedWhereItStands = true;
      if (!begun) namedSoBeforeTheNewText = true;
      EXPECT_EQ(result->fileNow, moved + "/Ops");
    }
    if (came && result->converted) {
      EXPECT_EQ(result->fileNow, moved + "/Ops");
    }
    if (namedWhereItStands) {
      EXPECT_EQ(said.find("\"" + folder + "/"), std::string::npos);
    }
  }
  EXPECT_TRUE(namedSoBeforeTheNewText);
  EXPECT_GT(nth, 3);
}

TEST(ConvertTextFile, RefusesWhatItCannotRewriteAndLeavesItAlone) {
  TempDir dir;
  FileItem missing(dir.file("missing"));
  FileItem folder(dir.path());
  EXPECT_FALSE(ConvertTextFile(nullptr, 2).converted);
  EXPECT_FALSE(ConvertTextFile(&missing, 2).converted);
  EXPECT_FALSE(ConvertTextFile(&folder, 2).converted);
  // A pipe would block the read for good.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
  FileItem pipe(dir.file("pipe"));
  EXPECT_FALSE(ConvertTextFile(&pipe, 2).converted);

  // A read-only file, and a writable file in a folder where no temporary file can be made.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  writeFile(dir.file("readonly"), "a\r\n");
  ASSERT_EQ(chmod(dir.file("readonly").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0777), 0);
  writeFile(dir.file("locked/Ops"), "a\r\n");
  ASSERT_EQ(chmod(dir.file("locked/Ops").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
  {
    test::WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    FileItem readonly(dir.file("readonly"));
    FileItem locked(dir.file("locked/Ops"));
    EXPECT_FALSE(ConvertTextFile(&readonly, 2).converted);
    EXPECT_FALSE(ConvertTextFile(&locked, 2).converted);
  }
  EXPECT_EQ(readFile(dir.file("readonly")), "a\r\n");
  EXPECT_EQ(readFile(dir.file("locked/Ops")), "a\r\n");
  chmod(dir.file("locked").c_str(), 0777);
}

// A read-only view of a folder (a bind mount), the one way to show a read-only disk; only root may
// make one, and not in every container.
class ReadOnlyView {
 public:
  ReadOnlyView(const std::string& folder, const std::string& view) : view_(view) {
    mkdir(view.c_str(), 0777);
    mounted_ = mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) == 0;
    readOnly_ = mounted_ && mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyView() {
    if (mounted_) umount(view_.c_str());
  }
  bool ok() const { return readOnly_; }

 private:
  std::string view_;
  bool mounted_ = false;
  bool readOnly_ = false;
};

// The single-file run lists whatever the user chose, and says of each file it leaves alone which
// file it was and why: the row tells a file that could not be read ("err" under R) from one that was
// read but not written ("ok" under R, "err" under W), and the message says the rest: a folder from a
// file nobody may write, a full disk from a folder that takes no new file.
TEST(AskForThisFile, NamesEachFileItLeavesAndWhy) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(mkdir(dir.file("Folder").c_str(), 0777), 0);
  ASSERT_EQ(symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0666), 0);
  writeFile(dir.file("secret"), "a\r");
  ASSERT_EQ(chmod(dir.file("secret").c_str(), 0222), 0);
  writeFile(dir.file("readonly"), "a\r");
  ASSERT_EQ(chmod(dir.file("readonly").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0777), 0);
  writeFile(dir.file("locked/Ops"), "a\r");
  ASSERT_EQ(chmod(dir.file("locked/Ops").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
  // Another program takes the name at the moment the new content is to take it (the user's own file,
  // which is replaced by a rename) ...
  writeFile(dir.file("taken"), "a\r");
  ASSERT_EQ(chown(dir.file("taken").c_str(), 65534, 65534), 0);
  // ... or saves a new file under the name (as an editor does) while the run converts it ...
  writeFile(dir.file("saved"), "a\r");
  ASSERT_EQ(chmod(dir.file("saved").c_str(), 0666), 0);
  // ... or saves a new file under the name while the converted text is flushed to the disk ...
  writeFile(dir.file("flushed"), "a\r");
  ASSERT_EQ(chmod(dir.file("flushed").c_str(), 0666), 0);
  // ... or cuts the file short once the run has begun to read it (more than the reader holds at once).
  const std::string text(1 << 20, 'x');
  writeFile(dir.file("cut"), text + "\r");
  ASSERT_EQ(chmod(dir.file("cut").c_str(), 0666), 0);
  ASSERT_EQ(mkdir(dir.file("disk").c_str(), 0777), 0);
  writeFile(dir.file("disk/Teams"), "a\r");
  ASSERT_EQ(chmod(dir.file("disk/Teams").c_str(), 0666), 0);
  ReadOnlyView readOnlyDisk(dir.file("disk"), dir.file("read-only disk"));

  struct Case {
    const char* name;
    bool read;  // "ok" under R and "err" under W; else "err" under R and W empty
    const char* why;
    const char* after;  // the file's bytes afterwards
  };
  std::vector<Case> cases = {
      {"Folder", false, "cannot read \"%\": it is a folder, not a file.", nullptr},
      {"dangling", false, "cannot read \"%\": it is a link to a file that does not exist.", nullptr},
      {"missing", false, "cannot read \"%\": it does not exist.", nullptr},
      {"pipe", false, "cannot read \"%\": it is a named pipe, a device or a socket, not a file.", nullptr},
      {"secret", false, "cannot read \"%\": permission denied.", nullptr},
      {"readonly", true, "could not convert \"%\": it is read-only, and you may not write it. It was left as it was.",
       "a\r"},
      {"locked/Ops", true,
       "could not convert \"%\": its folder \"@\" may not be written: permission denied. It was left as it was.",
       "a\r"},
      {"taken", true,
       "could not convert \"%\": it is a folder, not a file. No file was written under its name. The file \"%\" "
       "that stood under the name was removed during the run.",
       nullptr},
      {"saved", true,
       "could not convert \"%\": input file \"%\" changed while it was read: another program "
       "replaced, moved or removed the file under its name. The file \"%\" was not replaced: it stays as "
       "that program left it.",
       "the editor's text\r\n"},
      {"flushed", true,
       "could not convert \"%\": input file \"%\" changed while it was read: another program "
       "replaced, moved or removed the file under its name. The file \"%\" was not replaced: it stays as "
       "that program left it.",
       "the editor's text\r\n"},
      {"cut", false,
       "could not convert \"%\": input file \"%\" ends early: it was cut short while it was read. "
       "The file \"%\" was not replaced: it stays as that program left it.",
       "xxxx"},
  };
  if (readOnlyDisk.ok())
    cases.push_back({"read-only disk/Teams", true,
                     "could not convert \"%\": its disk is read-only. It was left as it was.", "a\r"});
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
  {
    test::WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    std::string current;
    auto saveOver = [&](const std::string& name) {
      writeFile(dir.file(name + ".new"), "the editor's text\r\n");
      ASSERT_EQ(rename(dir.file(name + ".new").c_str(), dir.file(name).c_str()), 0);
    };
    const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
        .naming =
            [&](const std::string& name) {
              if (current != "taken" || name != dir.file("taken")) return;
              current.clear();  // once: another program acts once
              unlink(name.c_str());
              mkdir(name.c_str(), 0777);
            },
        .creating =
            [&](const std::string&) {
          if (current == "cut") {
            ASSERT_EQ(truncate(dir.file("cut").c_str(), 4), 0);
          }
          if (current == "saved") saveOver("saved");
        },
        .flushing =
            [&](const std::string& path) {
              if (current == "flushed" && path.find("/.wendrake-") != std::string::npos) saveOver("flushed");
            }});
    for (const auto& c : cases) {
      current = c.name;
      dialogs.answer(dir.file(c.name));
      AskForThisFile(ctx, 3);
    }
  }
  chmod(dir.file("locked").c_str(), 0777);
  ASSERT_EQ(ctx.rowCount(kListFilesDone), static_cast<int>(cases.size()));
  ASSERT_EQ(dialogs.messages.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string path = dir.file(cases[i].name);
    const std::vector<std::string> row =
        cases[i].read ? std::vector<std::string>{"ok", "err", path} : std::vector<std::string>{"err", "", path};
    EXPECT_EQ(ctx.lists[kListFilesDone].rows[i], row);
    std::string message = cases[i].why;
    for (size_t at; (at = message.find('%')) != std::string::npos;) message.replace(at, 1, path);
    if (const size_t folder = message.find('@'); folder != std::string::npos) message.replace(folder, 1, dir.file("locked"));
    EXPECT_EQ(dialogs.messages[i], message);
    if (cases[i].after) {
      EXPECT_EQ(readFile(path), cases[i].after);
    }
  }
  EXPECT_EQ(FileItem(dir.path()).count(), 12);  // no temporary file stays
}

// On a file system of whole-second times, an editor that rewrites the text at the same length within
// the second of its last change leaves its times as they were: the converter tells it by the bytes,
// and the editor's text stays.
TEST(AskForThisFile, ARewriteThatLeavesTheTimesAsTheyWereIsNotLost) {
  TempDir dir;
  const std::string path = dir.file("Ops");
  bool converting = false;
  const test::SystemCallHooks coarse(test::SystemCallHooks::Hooks{
      .flushing =
          [&](const std::string& flushed) {
            if (converting && flushed.find("/.wendrake-") != std::string::npos) writeFile(path, "new text\r");
            converting = false;
          },
      .wholeSecondTimes = [&](const std::string& p) { return p == path; }});
  bool toldByItsBytes = false;
  for (int attempt = 0; attempt < 5 && !toldByItsBytes; ++attempt) {
    writeFile(path, "old text\r");
    const FileItem file(path);
    converting = true;
    const EolConversion result = ConvertTextFile(&file, 3);
    EXPECT_FALSE(result.converted);
    EXPECT_EQ(readFile(path), "new text\r");
    // Where the second did not roll over between the two writes, only the bytes tell.
    toldByItsBytes = result.message.find("another program wrote it (its length or its bytes changed)") != std::string::npos;
  }
  EXPECT_TRUE(toldByItsBytes);
}

// Another program removes the file while its converted text is flushed: nothing stands to be kept,
// so the converted text takes the name as a new file, and the message says the file was removed
// rather than call it kept.
TEST(AskForThisFile, AFileRemovedDuringTheRunGetsItsConversionAsANewFile) {
  TempDir dir;
  const std::string path = dir.file("Ops");
  writeFile(path, "a\rb\r");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  bool removed = false;
  std::optional<EolConversion> result;
  {
    const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{.flushing = [&](const std::string& flushed) {
      if (!removed && flushed.find("/.wendrake-") != std::string::npos) removed = unlink(path.c_str()) == 0;
    }});
    const FileItem file(path);
    result.emplace(ConvertTextFile(&file, 3));
  }
  EXPECT_TRUE(removed);
  EXPECT_TRUE(result->converted);
  EXPECT_EQ(readFile(path), "a\r\nb\r\n");
  EXPECT_EQ(result->message,
            "input file \"" + path +
                "\" changed while it was read: another program replaced, moved or removed the file under its name. "
                "The file \"" + path +
                "\" that stood under the name was removed during the run; the result took its name as a new file.");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);  // a new file's mode, not the removed one's
  EXPECT_EQ(FileItem(dir.path()).count(), 1);
}

// An editor rewrites the text in its place (as `cp` over it does) before each call the conversion
// makes, from opening it to putting the converted text in its place, whether the result goes by an
// exchange (the user's own file) or is written over the file in place (another user's file in a
// shared folder). The editor's text is never lost, but to the copy's own writes in place, and where
// it came before the commit, the run says the file changed while it was read.
TEST(AskForThisFile, AnEditorsRewriteAtEveryStepStays) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.file("Scenario.txt");
  const std::string theirs = "their text\r\n";
  const gid_t users[] = {100};
  ASSERT_EQ(setgroups(1, users), 0);
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "by an exchange");
    using test::Step;
    // Converts the text with the editor's rewrite before step `actAt` (none where it is -1).
    auto convert = [&](int actAt, std::vector<Step>& steps, std::vector<std::string>& messages) {
      writeFile(path, "a\rb\r");
      const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
      EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
      EXPECT_EQ(chown(path.c_str(), inPlace ? 1234 : 65534, 100), 0);
      EXPECT_EQ(chmod(path.c_str(), 0664), 0);
      ScopedScriptedDialogs dialogs;
      ScriptedContext ctx;
      {
        test::WithoutRootRights unprivileged;
        if (!unprivileged.ok()) return false;
        const test::SystemCallHooks hooks(test::SystemCallHooks::Hooks{
            .stepping = [&](const std::string& call, const std::string& p) {
              if (static_cast<int>(steps.size()) == actAt) {
                if (seteuid(0) != 0) std::abort();
                writeFile(path, theirs);
                if (seteuid(65534) != 0) std::abort();
              }
              steps.push_back({call, p});
            }});
        dialogs.answer(path);
        AskForThisFile(ctx, 3);
      }
      messages = dialogs.messages;
      return true;
    };
    std::vector<Step> plain;
    std::vector<std::string> said;
    if (!convert(-1, plain, said)) GTEST_SKIP() << "cannot give up root's rights";
    ASSERT_EQ(readFile(path), "a\r\nb\r\n");
    // The look at the text as it was opened, and the call that commits the result.
    const int commit = test::commitStep(plain, path);
    const int opened = test::openedStep(plain, path, commit);
    ASSERT_GE(opened, 0);
    ASSERT_GE(commit, 0);
    for (int k = 0; k < static_cast<int>(plain.size()); ++k) {
      SCOPED_TRACE("the rewrite before " + plain[size_t(k)].call + " " + plain[size_t(k)].path + ", step " +
                   std::to_string(k));
      std::vector<Step> steps;
      std::vector<std::string> messages;
      ASSERT_TRUE(convert(k, steps, messages));
      // No temporary file stays but one the message names, which holds the whole result.
      const std::string named = "the whole result is in \"";
      if (const size_t at = messages.empty() ? std::string::npos : messages.back().find(named); at != std::string::npos) {
        const std::string kept = messages.back().substr(at + named.size(), messages.back().find('"', at + named.size()) - at - named.size());
        EXPECT_EQ(readFile(kept), "a\r\nb\r\n");
        EXPECT_EQ(unlink(kept.c_str()), 0);
      }
      EXPECT_EQ(FileItem(dir.path()).count(), 1);
      const bool ownWrite = inPlace && plain[size_t(k)].path == path && plain[size_t(k)].call == "pwrite";
      if (ownWrite) continue;
      EXPECT_EQ(readFile(path), theirs);
      if (k > opened && k <= commit) {
        // Read before it was rewritten: the run says so.
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().find("changed while it was read"), std::string::npos) << messages.back();
      }
    }
  }
  setgroups(0, nullptr);
}

}  // namespace
}  // namespace wendrake
