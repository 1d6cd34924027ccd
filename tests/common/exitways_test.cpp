// Every way out of an output, with memory refused at each of its allocations in turn: a run that is
// not killed leaves a temporary file only where its message names it, with what it holds, and a file
// said to be left as it was is byte for byte what it was. Each row runs the steps of one way (a finish
// in place, by an exchange, as a new file, into a second temporary file, with the sidecar's own finish,
// a set's file, a give-up before the finish) once for every allocation they make, the nth refused as a
// system short of memory refuses one, as the application runs an engine: an exception that escapes is
// said by the application's words. Each is run with the folder as it is, with the folder made read-only
// at the moment of the refusal, so that no name the run gave can go and each must be named, with the
// folder made read-only before the finish, so that the refusal meets the words that say what the finish
// left, and with it made read-only right before a step that gives or takes a name (the swap name, the
// removal of what an exchange brought out or of the copy of a result written over the file in place).
// Some rows have another program write to the file, or mark it immutable, while the result is copied
// over it in place.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "common/enginesteps.h"
#include "platform/io/filekinds.h"
#include "platform/ui/application.h"
#include "support/macfixtures.h"
#include "utilities/eolconvert.h"
#include "utilities/eolfoldertree.h"
#include "utilities/striresedit.h"
#include "support/refusedmemory.h"
#include "support/systemcallhooks.h"
#include "support/testfiles.h"
#include "support/withoutrootrights.h"

namespace wendrake {
namespace {

using test::readFile;
using test::RefusedMemory;
using test::SystemCallHooks;
using test::TempDir;
using test::WithoutRootRights;
using test::writeFile;

constexpr uid_t kNobody = 65534;
constexpr gid_t kUsers = 100;

// How the output meets its name.
enum class Under {
  Nothing,       // no file stands there: a new file
  OwnFile,       // the user's own file: replaced by an exchange
  OthersFile,    // another user's file the user may write: the result is copied over it in place
  Removed,       // the user's own file, removed during the run: the result is copied into a second temporary file
  WithSidecar,   // the user's own file with a Mac sidecar, which its own finish gives the new kind
  SetOverFiles,  // three files of a set, over the user's own files, finished as one batch
  SetOverOthersFiles,  // the same over another user's files: each result is copied over its file in place
  GivenUp,       // no finish: the engine stops once it has written (the output is given up)
  // The end-of-line converter's own finish, through replace() directly, with its result row:
  Converter,      // one file, another user's: its new text is copied over it in place
  ConverterWalk,  // a folder walk over the user's own file (an exchange) and another user's (in place)
  StriSave,       // the 'stri' editor's save: the game file's sidecar rewritten with the new resource
};

// A window's controls as Qt keeps them: every status text, list cell, visibility or value set takes
// memory (a QString, a model item), so an engine's steps after its finish meet a refusal too.
class WindowStandIn : public ScriptedContext {
 public:
  void setText(const std::string& control, const std::string& t) override {
    const std::string copy(std::max<size_t>(t.size(), 64), ' ');
    ScriptedContext::setText(control, t);
  }
  void setCell(const std::string& list, int row, int column, const std::string& text) override {
    const std::string copy(std::max<size_t>(text.size(), 64), ' ');
    ScriptedContext::setCell(list, row, column, text);
  }
  int addRow(const std::string& list, const std::string& firstCell) override {
    const std::string copy(std::max<size_t>(firstCell.size(), 64), ' ');
    return ScriptedContext::addRow(list, firstCell);
  }
  void setVisible(const std::string& control, bool v) override {
    const std::string copy(64, ' ');
    ScriptedContext::setVisible(control, v);
  }
  void setValue(const std::string& bar, int64_t value) override {
    const std::string copy(64, ' ');
    ScriptedContext::setValue(bar, value);
  }
};

// When the folder is made read-only: never; at the moment of the refusal; before the finish; right before
// the temporary file takes the name ".wendrake-swap-" (before an exchange); right before the run first
// removes a ".wendrake-" name (the old file an exchange brought out, or the copy of a result written over
// the file in place), so that it stays.
enum class ReadOnly { Never, AtTheRefusal, BeforeTheFinish, BeforeTheSwapName, BeforeARemoval };

struct Way {
  const char* what;
  Under under;
  // Room taken only by lengthening the file, as on ext3: no fallocate that keeps the size.
  bool lengthening = false;
  // Another program writes to the file while the result is copied over it in place.
  bool rewritten = false;
  // The file is marked immutable right after the copy in place lengthened it for room: it cannot be cut
  // back, and holds its old bytes followed by zeros.
  bool marked = false;
  // The sidecar is read-only: it keeps its old kind.
  bool sidecarReadOnly = false;
  // A set's files have Mac sidecars, which their finish gives the new kind.
  bool setSidecars = false;
};

// The text the converter's rows convert (LF line ends, to CR).
const std::string kText = [] {
  std::string text;
  for (int line = 0; line < 60; ++line) text += "line " + std::to_string(line) + " of the text\n";
  return text;
}();

void PrintTo(const Way& way, std::ostream* os) { *os << way.what; }

std::string bytesOf(const std::string& what, size_t length) {
  std::string bytes;
  while (bytes.size() < length) bytes += what;
  bytes.resize(length);
  return bytes;
}

// The sentences of a message, split at a full stop outside a quoted path (paths hold dots).
std::vector<std::string> sentencesOf(const std::string& text) {
  std::vector<std::string> sentences;
  std::string sentence;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    sentence += c;
    if (c == '"') quoted = !quoted;
    if (!quoted && ((c == '.' && (i + 1 == text.size() || text[i + 1] == ' ')) || c == '\n')) {
      sentences.push_back(sentence);
      sentence.clear();
    }
  }
  if (!sentence.empty()) sentences.push_back(sentence);
  return sentences;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ExitWays : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    filekinds::add({"test/kind", "", "TYPE", "CRTR"});
    ASSERT_EQ(setgroups(1, &kUsers), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    folder = dir.file("shared");
  }
  void TearDown() override {
    unmark();
    setgroups(0, nullptr);
    filekinds::release("test/kind");
  }

  // Clears the marks a run set, so that the folder can go.
  void unmark() const {
    std::error_code e;
    if (!std::filesystem::exists(folder, e)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, e)) test::setFileFlags(entry.path().string(), 0);
  }

  // The files of the way as they stand before the run, each with its old bytes.
  std::map<std::string, std::string> targets(const Way& way) const {
    std::map<std::string, std::string> old;
    switch (way.under) {
      case Under::Nothing:
        break;
      case Under::SetOverFiles:
      case Under::SetOverOthersFiles:
        for (const char* name : {"a", "b", "c"}) {
          old[folder + "/" + name] = bytesOf(std::string("old ") + name, 40);
          if (way.setSidecars) old[folder + "/._" + name] = test::appleDouble({{9, test::finderInfo("OLDT", "OLDC")}});
        }
        break;
      case Under::Converter:
        old[folder + "/map"] = kText;
        break;
      case Under::ConverterWalk:
        old[folder + "/a"] = kText;
        old[folder + "/b"] = kText + "b\n";
        break;
      case Under::StriSave:
        old[folder + "/game"] = "data fork";
        old[folder + "/._game"] = test::appleDouble(
            {{9, test::finderInfo("APPL", "ZIVO")},
             {2, test::resourceFork({{"stri", 1000, "CC Strings", 0x00, std::string("stri\0\0\0\x01\0\0\0\x04x\0", 14)}})}});
        break;
      case Under::WithSidecar:
        old[folder + "/._map"] = test::appleDouble({{9, test::finderInfo("OLDT", "OLDC")}});
        [[fallthrough]];
      default:
        old[folder + "/map"] = bytesOf("old map ", 40);
    }
    return old;
  }
  // The result each output of the way writes.
  static std::string resultFor(const std::string& path) {
    return bytesOf("new " + std::filesystem::path(path).filename().string() + " ", 3000);
  }

  // Makes the folder and its files anew, as root, then gives them to the user the run runs as.
  void prepare(const Way& way) {
    unmark();
    std::filesystem::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    for (const auto& [path, bytes] : targets(way)) {
      writeFile(path, bytes);
      if (way.sidecarReadOnly && has(path, "/._")) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        continue;
      }
      if (way.under == Under::OthersFile || way.under == Under::Converter || way.under == Under::SetOverOthersFiles ||
          path == folder + "/b") {
        ASSERT_EQ(chown(path.c_str(), 1234, kUsers), 0);
        ASSERT_EQ(chmod(path.c_str(), 0664), 0);
      } else {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
      }
    }
  }

  // Runs the way as the application runs an engine, the `nth` allocation from the moment named refused
  // (0: none), and again `second` allocations after it where given, the folder made read-only right then
  // where asked. Whether the refusal came. What the run's words could not say (memory refused for them)
  // the next run's say: one follows, which does nothing else.
  bool run(const Way& way, int64_t nth, ReadOnly readOnly, int64_t second = 0) {
    std::optional<RefusedMemory> memory;
    bool came = false;
    const std::string map = folder + "/map";
    const auto arm = [&] {
      if (readOnly == ReadOnly::BeforeTheFinish) chmod(folder.c_str(), 0555);
      if (nth <= 0) return;
      memory.emplace(
          nth,
          [this, readOnly] {
            if (readOnly == ReadOnly::AtTheRefusal) chmod(folder.c_str(), 0555);
          },
          second);
    };
    const auto disarm = [&] {
      if (!memory) return;
      came = memory->refused();
      memory.reset();
    };
    bool copying = false, rewrote = false, madeReadOnly = false, lengthened = false, marked = false;
    const SystemCallHooks hooks(SystemCallHooks::Hooks{
        .refusing = [&](const std::string& call,
                        const std::string&) { return way.lengthening && call == "fallocate" ? EOPNOTSUPP : 0; },
        .stepping =
            [&](const std::string& call, const std::string& path) {
              const bool now =
                  (readOnly == ReadOnly::BeforeTheSwapName && call == "renameat2" && has(path, "/.wendrake-swap-")) ||
                  (readOnly == ReadOnly::BeforeARemoval && call == "unlinkat" && has(path, "/.wendrake-"));
              if (now && !madeReadOnly) {
                madeReadOnly = true;
                chmod(folder.c_str(), 0555);
              }
              // Marked right after the lengthening, before the copy's look before its first byte (the run's saved
              // rights mark it, as root would).
              if (way.marked && othersAct && !marked && (path == map || path == folder + "/a")) {
                if (call == "posix_fallocate") lengthened = true;
                if (lengthened && call == "fstat") {
                  marked = true;
                  EXPECT_EQ(seteuid(0), 0);
                  EXPECT_TRUE(test::setFileFlags(path, FS_IMMUTABLE_FL));
                  EXPECT_EQ(seteuid(kNobody), 0);
                }
              }
              // Another program's write right after the copy's first write over the file in place, before the
              // copy looks at the file again: it comes between two of the copy's own calls.
              if (!way.rewritten || !othersAct || rewrote || has(path, "/.wendrake-")) return;
              if (call == "pwrite") copying = true;
              if (call != "fstat" || !copying) return;
              rewrote = true;
              const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
              if (fd >= 0) {
                EXPECT_EQ(::write(fd, "theirs\n", 7), 7);
                ::close(fd);
              }
            }});
    stopped = true;
    ui::runHandler([&] {
      if (way.under == Under::Converter || way.under == Under::ConverterWalk || way.under == Under::StriSave) {
        runTool(way, arm);
        afterTheFinish();
        disarm();
        stopped = false;
        return;
      }
      if (way.under == Under::GivenUp) {
        arm();
        auto out = createOutput(ctx, FileItem(map), "test/kind");
        if (out) out->write(resultFor(map));
        out.reset();
        disarm();
        stopped = false;
        return;
      }
      if (way.under == Under::SetOverFiles || way.under == Under::SetOverOthersFiles) {
        SetFiles set(ctx, 3);
        std::vector<std::unique_ptr<OutputFile>> outs;
        for (const char* name : {"a", "b", "c"}) {
          outs.push_back(set.create(FileItem(folder + "/" + name), "test/kind"));
          ASSERT_TRUE(outs.back());
          outs.back()->write(resultFor(folder + "/" + name));
        }
        arm();
        bool goOn = true;
        for (auto& out : outs) goOn = goOn && set.add(std::move(out));
        if (goOn) set.finish();
        afterTheFinish();
        disarm();
        stopped = false;
        return;
      }
      auto out = createOutput(ctx, FileItem(map), "test/kind");
      ASSERT_TRUE(out);
      out->write(resultFor(map));
      if (way.under == Under::Removed) {
        ASSERT_EQ(unlink(map.c_str()), 0);
      }
      arm();
      finishOutput(ctx, *out);
      afterTheFinish();
      disarm();
      stopped = false;
    });
    disarm();
    ui::runHandler([] {});
    return came;
  }

  // A tool that finishes its outputs its own way, as its window runs it.
  void runTool(const Way& way, const std::function<void()>& arm) {
    switch (way.under) {
      case Under::Converter:
        dialogs.answer(folder + "/map");
        arm();
        AskForThisFile(ctx, 3);
        break;
      case Under::ConverterWalk: {
        const FileItem walked(folder);
        EolFileChoice every;
        every.scanOnlyNames = false;
        arm();
        ScanFolder(ctx, "", &walked, 3, every);
        break;
      }
      case Under::StriSave:
        ctx.lists[kStriList].rows = {{"first"}, {"second string"}};
        dialogs.answer(folder + "/game");
        arm();
        SaveStriResource(ctx);
        break;
      default:
        break;
    }
  }

  // A step after the finish that takes memory, as an engine that hides its progress bar once done: an
  // exception there ends a run whose output took its name, silently where nothing went wrong.
  void afterTheFinish() {
    ctx.setVisible("ProgressBarOfTheRun", false);
    ctx.setText("StaticTextOfTheRun", "done");
    ctx.setCell("ListOfTheRun", ctx.addRow("ListOfTheRun", "-"), 1, "ok");
  }

  // What stands in the folder after a run, against what the messages say of it.
  void check(const Way& way, const std::map<std::string, std::string>& before,
             const std::map<std::string, std::string>& after) {
    std::string said;
    for (const std::string& message : dialogs.messages) said += message + "\n";
    const std::vector<std::string> sentences = sentencesOf(said);
    SCOPED_TRACE(said);
    // A box gives a reason once (a walk's box gives each file's own words).
    if (way.under != Under::ConverterWalk) {
      for (const std::string& message : dialogs.messages)
        for (const char* reason : {"may not be written: permission denied", "(chattr +", "read-only, and you may not"}) {
          EXPECT_EQ(message.find(reason), message.rfind(reason)) << "a reason given twice in one box";
        }
    }
    // The files a sentence names, of those the way writes.
    std::vector<std::string> outputs;
    for (const auto& [path, bytes] : after) outputs.push_back(path);
    const auto named = [&](const std::string& sentence) {
      std::vector<std::string> files;
      for (const std::string& path : outputs)
        if (has(sentence, "\"" + path + "\"")) files.push_back(path);
      return files;
    };
    // Every temporary file is named, and holds what its sentence says.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string path = entry.path().string();
      if (!entry.path().filename().string().starts_with(".wendrake-")) continue;
      SCOPED_TRACE(path);
      const std::string bytes = readFile(path);
      bool namedAtAll = false;
      for (const std::string& sentence : sentences) {
        if (!has(sentence, "\"" + path + "\"")) continue;
        namedAtAll = true;
        EXPECT_EQ(sentence.find("\"" + path + "\""), sentence.rfind("\"" + path + "\""))
            << "named twice: " << sentence;
        if (has(sentence, "second name") || has(sentence, "unfinished") || has(sentence, "may not hold") ||
            has(sentence, "ended early or changed"))
          continue;
        std::vector<std::string> of = named(sentence);
        const bool old = has(sentence, "came out from under") || has(sentence, "stood under the name") ||
                         has(sentence, "stood there before") || has(sentence, "could not be put back") ||
                         has(sentence, "taken from there") || has(sentence, "latest of those files");
        const bool result = has(sentence, "whole result") || has(sentence, "copy of the result") ||
                            has(sentence, "copies of the results");
        EXPECT_TRUE(old || result) << "said without what it holds: " << sentence;
        bool matches = false;
        for (const std::string& file : of) {
          if (old && before.count(file)) matches = matches || bytes == before.at(file);
          if (result && !old) matches = matches || bytes == after.at(file);
        }
        EXPECT_TRUE(matches) << "it does not hold what is said: " << sentence;
        // A result said not put in place is not under its name.
        if (has(sentence, "was put in place") || has(sentence, "was not put in place"))
          for (const std::string& file : of) {
            if (std::filesystem::exists(file) && (!before.count(file) || before.at(file) != after.at(file))) {
              EXPECT_TRUE(readFile(file) != after.at(file)) << "said not put in place, and it is: " << sentence;
            }
          }
      }
      EXPECT_TRUE(namedAtAll) << "a temporary file no message names";
    }
    // A set said to have written none of its files has written none, as far as the run knows: a file
    // that took its place, or began to, is counted apart.
    if (has(said, "None of the set's") && !has(said, "written for sure")) {
      for (const auto& [path, old] : before) EXPECT_EQ(readFile(path), old) << path << " holds the result";
    }
    // Every file under its name is its old file or the result, unless a message says otherwise; one
    // said to be kept or left as it was is its old file.
    for (const auto& [path, result] : after) {
      SCOPED_TRACE(path);
      const bool stood = before.count(path) > 0;
      if (!std::filesystem::exists(path)) {
        EXPECT_TRUE(!stood || way.under == Under::Removed) << "a file that stood is gone";
        continue;
      }
      const std::string bytes = readFile(path);
      bool keptSaid = false, changedSaid = false;
      for (const std::string& sentence : sentences) {
        const std::vector<std::string> of = named(sentence);
        const bool aboutIt = std::find(of.begin(), of.end(), path) != of.end() ||
                             (of.empty() && path == folder + "/map");
        if (!aboutIt) continue;
        keptSaid = keptSaid || has(sentence, "kept unchanged") || has(sentence, "left as it was");
        changedSaid = changedSaid || has(sentence, "in part") || has(sentence, "zeros") ||
                      has(sentence, "last bytes remain") || has(sentence, "Another program wrote to the file") ||
                      has(sentence, "may not hold the result whole");
      }
      // A file the copy lengthened and its mark kept so is said to hold its old bytes followed by zeros, with
      // that mark, on every way out.
      if (stood && result.size() > before.at(path).size() &&
          bytes == before.at(path) + std::string(result.size() - before.at(path).size(), '\0')) {
        bool zerosSaid = false;
        for (const std::string& sentence : sentences)
          zerosSaid = zerosSaid || (has(sentence, "\"" + path + "\"") && has(sentence, "old bytes followed by zeros") &&
                                    (!way.marked || has(sentence, "marked immutable")));
        EXPECT_TRUE(zerosSaid) << "lengthened with zeros, and not said so with its mark";
      }
      if (keptSaid && stood) {
        EXPECT_EQ(bytes, before.at(path)) << "said to be left as it was";
      }
      if (!changedSaid) {
        EXPECT_TRUE(bytes == result || (stood && bytes == before.at(path)))
            << "neither its old bytes nor the result, and no message says so";
      }
      // Where an exception ended the run, its words (or, where memory was refused for them too, the next
      // run's) name each file that now holds the result (a set's written for sure are counted, as every
      // set's are; a sidecar goes with its file, but for the 'stri' editor's, which is its output).
      const bool written = bytes == result && (!stood || bytes != before.at(path)) &&
                           (!has(path, "/._") || way.under == Under::StriSave);
      if (written && stopped && !has(said, "of the set's files were written")) {
        EXPECT_TRUE(has(said, "\"" + path + "\"")) << "holds the result, and the exception's words do not say so";
      }
      // A result that took its name beside a sidecar that kept its old kind (read-only, or the run stopped
      // before it was given the new one) is said with it.
      const std::string sidecar = folder + "/._" + std::filesystem::path(path).filename().string();
      if (written && before.count(sidecar) && std::filesystem::exists(sidecar) &&
          readFile(sidecar) == before.at(sidecar)) {
        bool kindSaid = false;
        for (const std::string& sentence : sentences)
          kindSaid = kindSaid || (has(sentence, "\"" + sidecar + "\"") && has(sentence, "new file kind"));
        EXPECT_TRUE(kindSaid) << "its sidecar kept its old kind, and no message says so";
      }
    }
    // A new kind is said only of a sidecar that stood.
    bool sidecars = false;
    for (const auto& [path, bytes] : before) sidecars = sidecars || has(path, "/._");
    if (!sidecars) {
      EXPECT_FALSE(has(said, "file kind")) << "a file kind said where no sidecar stood";
    }
  }

  TempDir dir;
  std::string folder;
  ScopedScriptedDialogs dialogs;
  WindowStandIn ctx;
  // Whether an exception ended the last run.
  bool stopped = false;
  // Whether another program writes to the file or marks it during the copy in place, where the way has it
  // do so (not in the run that tells what the way leaves when nothing goes wrong).
  bool othersAct = true;
};

TEST_P(ExitWays, EveryNameIsSaidWithWhatItHoldsAndAFileSaidUnchangedIsUnchanged) {
  const Way way = GetParam();
  const std::map<std::string, std::string> before = targets(way);
  // What the run leaves where nothing goes wrong: each file's result (the sidecar's new kind).
  std::map<std::string, std::string> after;
  {
    prepare(way);
    WithoutRootRights unprivileged;
    if (!unprivileged.ok()) GTEST_SKIP() << "cannot give up root's rights";
    othersAct = false;
    run(way, 0, ReadOnly::Never);
    othersAct = true;
  }
  // (A file removed during the run is said so; the 'stri' editor warns before its dialog.)
  if (way.under == Under::StriSave && !dialogs.messages.empty()) dialogs.messages.erase(dialogs.messages.begin());
  if (way.under != Under::Removed && !way.sidecarReadOnly) {
    ASSERT_EQ(dialogs.messages, std::vector<std::string>{}) << "the way must run clean";
  }
  for (const auto& [path, bytes] : before) after[path] = readFile(path);
  if (way.under == Under::Nothing || way.under == Under::GivenUp) after[folder + "/map"] = resultFor(folder + "/map");
  if (way.under == Under::Removed) after[folder + "/map"] = resultFor(folder + "/map");
  // Memory refused once, and again on the way out of that refusal: right after it, or a few allocations
  // later, where the words of what the run left are being made or shown.
  for (const int64_t second : {0, 1, 5}) {
    for (const ReadOnly readOnly : {ReadOnly::Never, ReadOnly::AtTheRefusal, ReadOnly::BeforeTheFinish,
                                    ReadOnly::BeforeTheSwapName, ReadOnly::BeforeARemoval}) {
      const std::string when = std::string(readOnly == ReadOnly::Never               ? ""
                                           : readOnly == ReadOnly::AtTheRefusal      ? " (read-only at the refusal)"
                                           : readOnly == ReadOnly::BeforeTheFinish   ? " (read-only before the finish)"
                                           : readOnly == ReadOnly::BeforeTheSwapName ? " (read-only before the swap name)"
                                                                                     : " (read-only before a removal)") +
                               (second == 0 ? "" : ", and again " + std::to_string(second) + " after");
      bool came = true;
      int64_t nth = 1;
      for (; came && nth < 20000; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " refused" + when);
        dialogs.messages.clear();
        prepare(way);
        {
          WithoutRootRights unprivileged;
          came = run(way, nth, readOnly, second);
          chmod(folder.c_str(), 0777);
        }
        check(way, before, after);
        if (HasFailure()) return;
      }
      EXPECT_GT(nth, 2) << "no allocation was refused";
      std::printf("%s: %lld ways out%s\n", way.what, static_cast<long long>(nth - 2), when.c_str());
    }
  }
}

// An exception's words name the results that took their names in its own run, a file once, and no
// earlier run's: a run ended as it should, a run within the run too, forgets its own.
TEST_F(ExitWays, AnExceptionNamesTheResultsOfItsOwnRunOnly) {
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  const auto write = [&](const std::string& name) {
    auto out = createOutput(ctx, FileItem(folder + "/" + name), "test/kind");
    ASSERT_TRUE(out);
    out->write(resultFor(name));
    finishOutput(ctx, *out);
  };
  // Outside any run (a test, a fuzz target) nothing is kept, so nothing grows run after run.
  const auto kept = [] { return RunAccount::kept(); };
  const size_t before = kept();
  write("outside");
  EXPECT_EQ(kept(), before) << "a result written outside any run is kept";
  ui::runHandler([&] { write("earlier"); });
  ui::runHandler([&] {
    write("one");
    ui::runHandler([&] { write("within"); });
    throw std::runtime_error("stopped");
  });
  ui::runHandler([&] {
    write("two");
    write("three");
    write("two");
    throw std::runtime_error("stopped again");
  });
  const std::string q = "\"" + folder + "/";
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{
                ui::unhandledErrorMessage("stopped", "The result had taken its name " + q + "one\" before the run stopped."),
                ui::unhandledErrorMessage("stopped again", "The results had taken their names " + q + "two\" and " + q +
                                                               "three\" before the run stopped.")}));
}

// A set that ended before an exception ended its run is said with the exception's words, as a result
// that took its name is: how many of its files were written (never all where a degraded file kept the one
// that stood), and how many of those came from an input that ended early. Where the exception's message
// cannot be shown (memory refused again), the next message says what it was to say, and says so.
TEST_F(ExitWays, ASetThatEndedIsSaidWithALaterExceptionsWords) {
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  writeFile(folder + "/c", "old c");
  const auto writeSet = [&] {
    SetFiles set(ctx, 3);
    DegradedFiles degraded;
    for (const char* name : {"a", "b", "c"}) {
      auto out = set.create(FileItem(folder + "/" + name), "test/kind");
      ASSERT_TRUE(out);
      out->write(resultFor(name));
      // "b" and "c" are made from an input that ended early: "c" keeps the file that stood.
      ASSERT_TRUE(set.add(std::move(out), std::string(name) == "a" ? nullptr : &degraded));
    }
    ASSERT_TRUE(set.finish());
  };
  ui::runHandler([&] {
    writeSet();
    throw std::runtime_error("stopped");
  });
  EXPECT_EQ(readFile(folder + "/c"), "old c");
  EXPECT_EQ(dialogs.messages,
            std::vector<std::string>{ui::unhandledErrorMessage(
                "stopped", "The run was writing a set of files in the folder \"" + folder +
                               "\". Two of the set's 3 files were written before the run stopped; the other one was "
                               "not (where an earlier run left files of those names, the set there is now partly "
                               "old). One of the files written was made from an input that ended early, and lacks "
                               "what that input did not hold.")});
  // The exceptions' boxes of two runs refused: the next message says their words after its own, each run's
  // apart, and that they are earlier runs'.
  class RefusesTheFirstBoxes : public ScopedScriptedDialogs {
   public:
    void message(const std::string& text) override {
      if (refused < 2) {
        ++refused;
        throw std::bad_alloc();
      }
      ScopedScriptedDialogs::message(text);
    }
    int refused = 0;
  } refusing;
  for (const char* name : {"a", "b"}) {
    std::filesystem::remove(folder + "/" + name);
    ui::runHandler([&] {
      auto out = createOutput(ctx, FileItem(folder + "/" + name), "test/kind");
      ASSERT_TRUE(out);
      out->write(resultFor(name));
      finishOutput(ctx, *out);
      throw std::runtime_error("stopped again");
    });
  }
  EXPECT_EQ(refusing.messages, std::vector<std::string>{});
  ui::runHandler([&] { ctx.message("input file \"x\" is not a roof file."); });
  EXPECT_EQ(refusing.messages,
            std::vector<std::string>{"input file \"x\" is not a roof file. " + std::string(kHeldBackSentence) +
                                     " The result had taken its name \"" + folder + "/a\" before the run stopped. " +
                                     kHeldBackAgainSentence + " The result had taken its name \"" + folder +
                                     "/b\" before the run stopped."});
}

// A set that ended whole and said so says nothing more where memory runs out at its very end: no box says
// that its files were written "before the run stopped", where nothing stopped it.
TEST_F(ExitWays, ASetThatEndedWholeIsNotSaidAgainWhereMemoryRunsOutAtItsEnd) {
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  bool came = true;
  int64_t nth = 1;
  for (; came && nth < 1000; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " refused");
    dialogs.messages.clear();
    std::optional<RefusedMemory> memory;
    ui::runHandler([&] {
      SetFiles set(ctx, 3);
      for (const char* name : {"a", "b", "c"}) {
        auto out = set.create(FileItem(folder + "/" + name), "test/kind");
        ASSERT_TRUE(out);
        out->write(resultFor(name));
        ASSERT_TRUE(set.add(std::move(out)));
      }
      ASSERT_TRUE(set.finish());
      ctx.message("Three images were written.");
      memory.emplace(nth);
    });
    came = memory && memory->refused();
    memory.reset();
    ui::runHandler([] {});
    for (const std::string& message : dialogs.messages) EXPECT_FALSE(has(message, "before the run stopped")) << message;
    if (HasFailure()) return;
  }
  EXPECT_GT(nth, 2) << "no allocation was refused";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitWays,
    ::testing::Values(Way{"InPlace", Under::OthersFile}, Way{"InPlaceLengthening", Under::OthersFile, true},
                      Way{"InPlaceRewritten", Under::OthersFile, false, true},
                      Way{"InPlaceLengthenedAndMarked", Under::OthersFile, true, false, true},
                      Way{"ByExchange", Under::OwnFile}, Way{"AsNewFile", Under::Nothing},
                      Way{"SecondTemporaryFile", Under::Removed}, Way{"SidecarsOwnFinish", Under::WithSidecar},
                      Way{"ReadOnlySidecar", Under::WithSidecar, false, false, false, true},
                      Way{"SetsFiles", Under::SetOverFiles}, Way{"SetsFilesInPlace", Under::SetOverOthersFiles},
                      Way{"SetsFilesInPlaceRewritten", Under::SetOverOthersFiles, false, true},
                      Way{"SetsFilesInPlaceLengthenedAndMarked", Under::SetOverOthersFiles, true, false, true},
                      Way{"SetsFilesWithSidecars", Under::SetOverFiles, false, false, false, false, true},
                      Way{"SetsFilesWithReadOnlySidecars", Under::SetOverFiles, false, false, false, true, true},
                      Way{"SetsFilesInPlaceWithSidecars", Under::SetOverOthersFiles, false, false, false, false, true},
                      Way{"GiveUpBeforeTheFinish", Under::GivenUp},
                      Way{"ConverterInPlace", Under::Converter}, Way{"ConverterInPlaceLengthening", Under::Converter, true},
                      Way{"ConverterInPlaceRewritten", Under::Converter, false, true},
                      Way{"ConverterInPlaceLengthenedAndMarked", Under::Converter, true, false, true},
                      Way{"ConverterWalk", Under::ConverterWalk}, Way{"ConverterWalkRewritten", Under::ConverterWalk, false, true},
                      Way{"StriEditorSave", Under::StriSave}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace wendrake
