#include "common/enginesteps.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/io/setflush.h"

namespace wendrake {

std::string problemReason(FileProblem problem, int error) {
  switch (problem) {
    case FileProblem::None:
      return "no problem";
    case FileProblem::Missing:
      return "it does not exist";
    case FileProblem::DanglingLink:
      return "it is a link to a file that does not exist";
    case FileProblem::Folder:
      return "it is a folder, not a file";
    case FileProblem::NotAFolder:
      return "it is not a folder";
    case FileProblem::NotAFile:
      return "it is a named pipe, a device or a socket, not a file";
    case FileProblem::NoPermission:
      return "permission denied";
    case FileProblem::ReadOnlyFile:
      return "it is read-only, and you may not write it";
    case FileProblem::Immutable:
      return "it is marked immutable (chattr +i), so nobody may change or replace it";
    case FileProblem::AppendOnly:
      return "it is marked append-only (chattr +a), so it may only grow and never be replaced";
    case FileProblem::ReadOnlyDisk:
      return "its disk is read-only";
    case FileProblem::LinkLoop:
      return "its path is a loop of links";
    case FileProblem::PathNotFolder:
      return "a part of its folder's path is a file, not a folder";
    case FileProblem::NameTooLong:
      return "its name is longer than the file system allows";
    case FileProblem::FolderMoved:
      return "its folder was moved or removed while the run wrote it";
    case FileProblem::FolderNotWritable:
      return "its folder may not be written: permission denied";
    case FileProblem::NoFreeName:
      return "no free name for its temporary file was found beside it";
    case FileProblem::DiskFull:
      return "the disk is full";
    case FileProblem::QuotaExceeded:
      return "your disk quota is used up";
    case FileProblem::IOError:
      return "the disk reported an input/output error";
    case FileProblem::Other:
      break;
  }
  if (error != 0) {
    // The system's own words, as a clause of our sentence.
    std::string words = std::strerror(error);
    if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return "the system refused it (" + words + ")";
  }
  return "the system refused it";
}

namespace {
std::string quoted(const std::string& path) { return "\"" + path + "\""; }
std::string quoted(const FileItem& item) { return quoted(item.absolutePath()); }
}  // namespace

std::string problemReason(const FileError& e) {
  // A problem of the folder names it: the file's own permissions may well allow writing.
  if (e.problem == FileProblem::FolderMoved && !e.path.empty())
    return "its folder " + quoted(e.path) + " was moved or removed while the run wrote it";
  if (e.problem == FileProblem::FolderNotWritable && !e.path.empty())
    return "its folder " + quoted(e.path) + " may not be written: permission denied";
  return problemReason(e.problem, e.error);
}

std::string cannotReadMessage(const FileItem& input, FileProblem problem) {
  return "cannot read " + quoted(input) + ": " + problemReason(problem) + ".";
}

std::string cannotCreateMessage(const FileItem& output, const FileError& error) {
  return "could not create the output file " + outputProblemSentence(output, error);
}

std::string outputProblemReason(const FileError& error) {
  return error.problem == FileProblem::Missing ? "its folder does not exist" : problemReason(error);
}

std::string outputProblemSentence(const FileItem& file, const FileError& error) {
  return quoted(file) + ": " + outputProblemReason(error) + ".";
}

std::string cannotListMessage(const FileItem& folder, FileProblem problem) {
  return "cannot read the folder " + quoted(folder) + ": " + problemReason(problem) + ".";
}

std::string cannotWriteIntoMessage(const FileItem& folder, FileProblem problem) {
  return "cannot write into the folder " + quoted(folder) + ": " + problemReason(problem) + ".";
}

bool usableInputFile(const FileItem& file) { return file.valid() && file.readProblem() == FileProblem::None; }

bool acceptInputFile(EngineContext& ctx, const FileItem& file, const std::string& after) {
  const FileProblem problem = file.valid() ? file.readProblem() : FileProblem::Missing;
  if (problem == FileProblem::None) return true;
  ctx.message(cannotReadMessage(file, problem) + after);
  return false;
}

bool acceptInputFolder(EngineContext& ctx, const FileItem& folder) {
  const FileProblem problem = folder.listProblem();
  if (problem == FileProblem::None) return true;
  ctx.message(cannotListMessage(folder, problem));
  return false;
}

bool acceptOutputFolder(EngineContext& ctx, const FileItem& folder) {
  const FileProblem problem = folder.writeIntoProblem();
  if (problem == FileProblem::None) return true;
  ctx.message(cannotWriteIntoMessage(folder, problem));
  return false;
}

std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt) {
  FileRequest open;
  open.title = title;
  open.prompt = prompt;
  open.actionCaption = "Select";
  open.filter = "special/any";
  auto input = ctx.dialogs().openFile(open);
  if (!input || !acceptInputFile(ctx, *input)) return std::nullopt;
  return input;
}

std::optional<FileItem> chooseFolder(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                     const FileItem* near, const std::string& filter) {
  FileRequest request;
  request.title = title;
  request.prompt = prompt;
  request.actionCaption = "Select";
  request.filter = filter;
  if (near) request.folder = near->parent().absolutePath();
  return ctx.dialogs().selectFolder(request);
}

std::optional<FileItem> chooseOutputFile(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const FileItem& input,
                                         bool offersReplacing) {
  FileRequest save;
  save.title = title;
  save.prompt = prompt;
  save.actionCaption = "Save";
  save.filter = "special/any";
  save.suggestedName = suggestedName;
  save.folder = input.parent().absolutePath();
  save.offersReplacing = offersReplacing;
  return ctx.dialogs().saveFile(save);
}

std::unique_ptr<BinaryStream> openInputFile(EngineContext& ctx, const FileItem& item, const std::string& after) {
  FileProblem problem = FileProblem::Missing;
  auto in = item.valid() ? item.openForReading(&problem) : nullptr;
  if (!in) ctx.message(cannotReadMessage(item, problem) + after);
  return in;
}

namespace {
// The output `item` of the kind from the run's `inputs`; nothing where it cannot be created, and
// `error` says why.
std::unique_ptr<OutputFile> newOutput(const FileItem& item, const std::string& kind,
                                      std::initializer_list<const BinaryStream*> inputs, FileError& error) {
  error = FileError{FileProblem::Other, 0};
  auto out = item.createBinaryFile(kind, &error);
  if (out)
    for (const BinaryStream* input : inputs)
      if (input) out->addInput(*input);
  return out;
}
}  // namespace

std::unique_ptr<OutputFile> createOutput(EngineContext& ctx, const FileItem& item, const std::string& kind,
                                         std::initializer_list<const BinaryStream*> inputs) {
  FileError error;
  auto out = newOutput(item, kind, inputs, error);
  if (!out) ctx.message(cannotCreateMessage(item, error));
  if (out) sayLeftBehind(ctx, *out);
  return out;
}

std::string fileNamed(const std::string& path, FileNaming naming) {
  return naming == FileNaming::Path ? path : FileItem(path).name();
}

std::string endedEarlySentence(const std::string& input, const std::string& missing) {
  return "input file " + quoted(input) + " ends early: " + missing + ".";
}

std::string lacksSentence(const std::string& input, const std::string& missing) {
  return "input file " + quoted(input) + " lacks " + missing + ".";
}

std::string keptExistingSentence(const std::string& output) {
  return " The existing file " + quoted(output) + " was kept unchanged.";
}

std::string cannotFinishMessage(const std::string& path, const FileError& error, bool fileStands,
                                const std::string& resultKeptAt) {
  return "could not write the output file \"" + path + "\": " + failureSentence(error, fileStands, resultKeptAt);
}

namespace {
// What a file the copy in place lengthened for room, and left so, holds.
constexpr const char* kLengthenedFile =
    "the copy had lengthened it with zeros to make room for the result and could not cut it back, so it holds its "
    "old bytes followed by zeros";
}  // namespace

std::string failureSentence(const FileError& error, bool fileStands, const std::string& resultKeptAt, bool cutFailed,
                            bool lengthened) {
  const std::string text = problemReason(error) + ".";
  if (!resultKeptAt.empty() && lengthened)
    return text + " Nothing of the result was written over the file in place, but " + kLengthenedFile +
           "; the whole result is in \"" + resultKeptAt + "\".";
  if (!resultKeptAt.empty() && cutFailed)
    return text + " The whole result was written over the file in place, but the file could not be cut to its "
                  "length, so the old file's last bytes remain behind it; the whole result is in \"" +
           resultKeptAt + "\".";
  // A folder made at the name while the copy ran: the file written over went from the name.
  if (!resultKeptAt.empty() && error.problem == FileProblem::Folder)
    return text + " The file that stood under the name was moved or removed while the result was written over it "
                  "in place; the whole result is in \"" + resultKeptAt + "\".";
  if (!resultKeptAt.empty())
    return text + " The file was written over in part; the whole result is in \"" + resultKeptAt + "\".";
  return text + (fileStands ? " The existing file was kept unchanged." : " No file was written under its name.");
}

std::string changedWhileReadSentence(const std::string& input, InputChange change) {
  std::string what;
  switch (change) {
    case InputChange::None:
    case InputChange::EndedEarly:
    case InputChange::Contents:
      what = "another program wrote it (its length or its bytes changed)";
      break;
    case InputChange::Modified:
      what = "its modification time moved (another program wrote it, or set its time as touch does)";
      break;
    case InputChange::Replaced:
      what = "another program replaced, moved or removed the file under its name";
      break;
    case InputChange::Permissions:
      what = "only its permissions, owner or group changed";
      break;
    case InputChange::Attributes:
      what = "only its change time moved (its permissions, owner, links or extended attributes were touched)";
      break;
  }
  return "input file " + quoted(input) + " changed while it was read: " + what + ".";
}

namespace {
// Whether the engine's own words on a cut input speak of the input at `path`.
bool speaksOf(const CutInput& cut, const std::string& path) {
  return FileItem(cut.path).absolutePath() == FileItem(path).absolutePath();
}

// The sentences on the inputs that ended early or changed: the engine's own words for those it found
// cut, and the stream's note for those that were cut or changed while the run read them.
std::string inputsReport(const std::vector<CutInput>& cuts, const std::vector<OutputFile::InputNote>& notes,
                         FileNaming naming) {
  std::vector<std::string> sentences;
  for (const CutInput& cut : cuts) {
    // What an input lacks because another program cut it short while the run read it is said as
    // that: the file may well have been whole when it was chosen.
    bool cutWhileRead = false;
    for (const OutputFile::InputNote& note : notes)
      cutWhileRead = cutWhileRead || (note.change == InputChange::EndedEarly && speaksOf(cut, note.path));
    const std::string missing = cut.endedEarly ? cut.missing : "it lacks " + cut.missing;
    const std::string input = fileNamed(cut.path, naming);
    if (cutWhileRead)
      sentences.push_back(endedEarlySentence(input, std::string(kCutWhileRead) + " (" + missing + ")"));
    else
      sentences.push_back(cut.endedEarly ? endedEarlySentence(input, cut.missing) : lacksSentence(input, cut.missing));
  }
  std::vector<std::string> said;
  for (const OutputFile::InputNote& note : notes) {
    // One file read twice (a sidecar, read and then read again to be rewritten) is said once.
    if (std::find(said.begin(), said.end(), note.path) != said.end()) continue;
    said.push_back(note.path);
    const std::string input = fileNamed(note.path, naming);
    if (note.change != InputChange::EndedEarly) {
      sentences.push_back(changedWhileReadSentence(input, note.change));
      continue;
    }
    bool spoken = false;
    for (const CutInput& cut : cuts) spoken = spoken || speaksOf(cut, note.path);
    if (!spoken) sentences.push_back(endedEarlySentence(input, kCutWhileRead));
  }
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : " ") + sentence;
  return text;
}

// How a file was protected, as "The file <file> was <how>".
std::string protectedHow(FileProblem protection) {
  switch (protection) {
    case FileProblem::Immutable:
      return "marked immutable";
    case FileProblem::AppendOnly:
      return "marked append-only";
    default:
      return "made read-only";
  }
}

// What the report says of the file under the output's name that was kept (`file`, as the report
// names it), and why.
std::string keptSentence(const OutputFile::Result& result, const std::string& file) {
  const std::string named = quoted(file);
  switch (result.kept) {
    case OutputFile::Kept::Appeared:
      return " A file " + named + " appeared under the name during the run and was kept.";
    case OutputFile::Kept::Replaced:
      if (!result.resultKeptAt.empty())
        return " Another program put a new file " + named +
               " under the name while the result was written over the old one in place; the new file was kept, "
               "and the whole result is in " +
               quoted(result.resultKeptAt) + ".";
      return " Another program put a new file " + named + " in the place of the old one during the run; it was kept.";
    case OutputFile::Kept::Rewritten: {
      if (result.resultKeptAt.empty())
        return " Another program wrote to the file " + named + " during the run; it was left as that program wrote it.";
      // Where the copy over it in place had begun: when that program wrote, as far as a look can tell,
      // and what the file holds now.
      std::string when;
      if (result.lengthened && result.rewrittenBeforeLengthening)
        when = " right before the copy of the result over it in place lengthened it with zeros to make room (its "
               "write kept the file's length and time, so only its bytes told it); the copy stopped before its first "
               "byte, so the file holds that program's bytes followed by the copy's zeros, and the whole result is "
               "in ";
      else if (result.lengthened && result.rewrittenAroundLengthening)
        when = " right around the moment the copy of the result over it in place lengthened it with zeros to make "
               "room (no look can tell whether right before or right after); the copy stopped before its first "
               "byte, so the file holds what that program wrote, and its old bytes and the copy's zeros where that "
               "write did not reach; the whole result is in ";
      else if (result.lengthened)
        when = " after the copy of the result over it in place had lengthened it with zeros to make room; the copy "
               "stopped there, so the file holds what the other program wrote over the lengthened file, and the "
               "whole result is in ";
      else if (result.rewrittenAfterCopy)
        when = " right after the whole result was written over it in place, so the file holds the result as that "
               "program's write left it; the whole result is in ";
      else
        when = " while the result was written over it in place; the copy stopped there, so the file holds what "
               "that program wrote, and the part of the result written before it and the old bytes where that "
               "write did not reach; the whole result is in ";
      return " Another program wrote to the file " + named + when + quoted(result.resultKeptAt) + ".";
    }
    case OutputFile::Kept::Unsettled:
      return " The permissions, owner or attributes of the file " + named +
             " changed while the run put its result in place, so the result could not take them as they are; the "
             "file was kept unchanged.";
    case OutputFile::Kept::Protected:
      if (result.lengthened && !result.resultKeptAt.empty())
        return " The file " + named + " was " + protectedHow(result.protection) +
               " during the run, before the first byte of the result was written over it in place; but " +
               kLengthenedFile + ". The whole result is in " + quoted(result.resultKeptAt) + ".";
      switch (result.protection) {
        case FileProblem::Immutable:
          return " The file " + named + " was marked immutable during the run and was kept unchanged.";
        case FileProblem::AppendOnly:
          return " The file " + named + " was marked append-only during the run and was kept unchanged.";
        case FileProblem::ReadOnlyDisk:
          return " The disk of the file " + named + " became read-only during the run; the file was kept unchanged.";
        default:
          return " The file " + named + " was made read-only during the run and was kept unchanged.";
      }
    case OutputFile::Kept::Degraded:
    case OutputFile::Kept::None:
      break;
  }
  return keptExistingSentence(file);
}
}  // namespace


namespace {
using Holds = OutputFile::Leftover::Holds;

// What one left file holds, for the file `of`: "holds ..." or "is ...".
std::string holdsText(Holds holds, const std::string& of) {
  switch (holds) {
    case Holds::Result:
      return "holds the whole result for " + quoted(of) + ", which was not put in place";
    case Holds::Unfinished:
      return "holds an unfinished result for " + quoted(of);
    case Holds::CopyOfResult:
      return "holds a copy of the result written to " + quoted(of);
    case Holds::OldFile:
      return "holds the file that stood under the name " + quoted(of) + " before";
    case Holds::SecondName:
      break;
  }
  return "is a second name of " + quoted(of);
}

// The same for several left files, one for each of the files `ofs`, in their order.
std::string holdText(Holds holds, const std::vector<std::string>& ofs) {
  std::vector<std::string> named;
  for (const std::string& of : ofs) named.push_back(quoted(of));
  const std::string files = listText(named);
  switch (holds) {
    case Holds::Result:
      return "hold the whole results for " + files + ", in that order, none of which was put in place";
    case Holds::Unfinished:
      return "hold unfinished results for " + files + ", in that order";
    case Holds::CopyOfResult:
      return "hold copies of the results written to " + files + ", in that order";
    case Holds::OldFile:
      return "hold the files that stood under the names " + files + " before, in that order";
    case Holds::SecondName:
      break;
  }
  return "are second names of " + files + ", in that order";
}

}  // namespace

std::string leftoversSentence(const std::vector<OutputFile::Leftover>& left) {
  // A second name is said after the file it names, which may be left too.
  std::vector<const OutputFile::Leftover*> order;
  for (const bool second : {false, true})
    for (const auto& file : left)
      if ((file.holds == Holds::SecondName) == second) order.push_back(&file);
  std::vector<bool> said(order.size(), false);
  std::vector<std::string> sentences;
  for (size_t i = 0; i < order.size(); ++i) {
    if (said[i]) continue;
    // One sentence for the files of one reason that hold alike, as the names that may be lost are said.
    std::vector<std::string> paths, ofs;
    bool oneOf = true;
    for (size_t j = i; j < order.size(); ++j) {
      if (said[j] || order[j]->holds != order[i]->holds || order[j]->why != order[i]->why) continue;
      said[j] = true;
      paths.push_back(quoted(order[j]->path));
      ofs.push_back(order[j]->of);
      oneOf = oneOf && order[j]->of == order[i]->of;
    }
    const bool one = paths.size() == 1;
    sentences.push_back((one ? "The temporary file " : "The temporary files ") + listText(paths) +
                        " could not be removed (" + problemReason(order[i]->why) + ") and can be deleted: " +
                        (one ? "it " + holdsText(order[i]->holds, ofs.front())
                         : oneOf ? "each " + holdsText(order[i]->holds, ofs.front())
                                 : "they " + holdText(order[i]->holds, ofs)) +
                        ".");
  }
  return joinSentences(sentences);
}

std::string joinSentences(const std::vector<std::string>& sentences) {
  std::string text;
  for (std::string sentence : sentences) {
    if (sentence.empty()) continue;
    if (!text.empty()) {
      sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
      text += ' ';
    }
    text += sentence;
  }
  return text;
}

void sayLeftBehind(OutputFile& out, std::function<void(const std::string& sentence)> say) {
  out.whenLeftBehind([say = std::move(say)](const OutputFile::Leftover& left) { say(leftoversSentence({left})); });
}

void sayLeftBehind(EngineContext& ctx, OutputFile& out) {
  sayLeftBehind(out, [&ctx](const std::string& sentence) { ctx.message(sentence); });
}

namespace {
// What became of the sidecar `path` beside an output, whose own finish gave it the output's kind: why it
// could not take it, or what else its finish met.
std::string sidecarSentence(const OutputFile::Result& sidecar, const std::string& path) {
  const std::string lead = "The sidecar " + quoted(path) + " beside it could not take the new file kind";
  switch (sidecar.outcome) {
    case OutputOutcome::Failed:
      // A copy over it in place that stopped part way says what it holds and where the whole one is.
      return lead + ": " +
             (sidecar.resultKeptAt.empty() ? problemReason(sidecar.error) + "."
                                           : failureSentence(sidecar.error, sidecar.fileStands, sidecar.resultKeptAt,
                                                             sidecar.cutFailed, sidecar.lengthened));
    case OutputOutcome::KeptExisting:
      return lead + "." + keptSentence(sidecar, path);
    case OutputOutcome::Written:
      break;
  }
  return outcomeReport(sidecar, path, FileNaming::Path);
}
}  // namespace

std::string outcomeReport(const OutputFile::Result& result, const std::string& outputPath, FileNaming naming,
                          const std::vector<CutInput>& cuts) {
  const std::string inputs = inputsReport(cuts, result.inputs, naming);
  const std::string output = fileNamed(outputPath, naming);
  std::string text;
  if (result.outcome == OutputOutcome::Failed) {
    // What it says of the file under the name is what stands there at the end.
    text = failureSentence(result.error, result.fileStands, result.resultKeptAt, result.cutFailed, result.lengthened);
    if (result.stoodRemoved && result.resultKeptAt.empty())
      text += " The file " + quoted(output) + " that stood under the name was removed during the run.";
    if (!result.leftovers.empty()) text += " " + leftoversSentence(result.leftovers);
    return text + (inputs.empty() ? "" : " " + inputs);
  }
  text = inputs;
  if (result.outcome == OutputOutcome::KeptExisting) text += keptSentence(result, output);
  if (result.outcome == OutputOutcome::Written && result.protection != FileProblem::None)
    text += " The file " + quoted(output) + " was " + protectedHow(result.protection) +
            " while the result was written over it in place, too late to keep it: it now holds the result, and a "
            "copy of the whole result is in " +
            quoted(result.resultKeptAt) + ".";
  if (!result.theirsKeptAt.empty() && result.theirsSavedAgain && result.theirsIsLatest)
    text += " Another program saved files under the name again and again while the run put back the one it had "
            "taken from there, and the run stopped after three tries: the latest of those files is in " +
            quoted(result.theirsKeptAt) +
            ", and an earlier one stands under the name: keep the one you want under the name and delete the other.";
  else if (!result.theirsKeptAt.empty() && result.theirsSavedAgain)
    text += " Another file was saved under the name while the run put back the one it had taken from there; that "
            "later file stands under the name, and the one taken from there is in " +
            quoted(result.theirsKeptAt) + ": keep the one you want under the name and delete the other.";
  else if (!result.theirsKeptAt.empty())
    text += " The file that stood under the name at that moment could not be put back (" +
            problemReason(result.theirsError) + "); it is in " + quoted(result.theirsKeptAt) + ".";
  if (result.stoodRemoved)
    text += " The file " + quoted(output) +
            " that stood under the name was removed during the run; the result took its name as a new file.";
  if (!result.leftovers.empty()) text += " " + leftoversSentence(result.leftovers);
  if (result.sidecarResult) text += " " + sidecarSentence(*result.sidecarResult, result.sidecar);
  if (result.nameUnflushed.problem != FileProblem::None)
    text += " " + nameUnflushedSentence(output, result.nameUnflushed, result.nameUnflushedFileSystem,
                                        result.nameUnflushedOverFile);
  if (text.starts_with(' ')) text.erase(0, 1);
  return text;
}

namespace {
// What a finish says: a failure, in a message box, with the output's path in front and every file by
// its path; otherwise the report, naming the files as `naming` says.
std::string finishText(const OutputFile& out, const OutputFile::Result& result, FileNaming naming,
                       const std::vector<CutInput>& cuts) {
  if (result.outcome == OutputOutcome::Failed)
    return "could not write the output file " + quoted(out.targetPath()) + ": " +
           outcomeReport(result, out.targetPath(), FileNaming::Path, cuts);
  return outcomeReport(result, out.targetPath(), naming, cuts);
}

Finished reportOf(EngineContext& ctx, const OutputFile& out, const OutputFile::Result& result, FileNaming naming,
                  const std::vector<CutInput>& cuts) {
  Finished f;
  f.outcome = result.outcome;
  f.inputsChanged = !result.inputs.empty();
  // A name that may be lost after a restart is no file written: the engine says none, and the message
  // box says why at once, as a failure is said.
  if (result.outcome == OutputOutcome::Written && result.nameUnflushed.problem != FileProblem::None) {
    f.outcome = OutputOutcome::Failed;
    ctx.message("could not write the output file " + quoted(out.targetPath()) + " for sure. " +
                finishText(out, result, FileNaming::Path, cuts));
    return f;
  }
  const std::string text = finishText(out, result, naming, cuts);
  // A failure is said at once; the rest is the engine's to say.
  if (result.outcome == OutputOutcome::Failed)
    ctx.message(text);
  else
    f.report = text;
  return f;
}
}  // namespace

Finished finishOutputReport(EngineContext& ctx, OutputFile& out, FileNaming naming, const std::vector<CutInput>& cuts,
                            bool degraded) {
  const OutputFile::Result result = cuts.empty() && !degraded ? out.replace() : out.neverReplace();
  return reportOf(ctx, out, result, naming, cuts);
}

OutputOutcome finishOutput(EngineContext& ctx, OutputFile& out, const std::vector<CutInput>& cuts) {
  const Finished f = finishOutputReport(ctx, out, FileNaming::Path, cuts);
  if (!f.report.empty()) ctx.message(f.report);
  return f.outcome;
}

bool acceptSetFiles(EngineContext& ctx, const FileItem& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const FileItem item = folder.child(name);
    if (const FileProblem problem = replaceProblem(item.absolutePath()); problem != FileProblem::None) {
      ctx.message(cannotCreateMessage(item, problem));
      return false;
    }
  }
  return true;
}

void DegradedFiles::add(OutputOutcome outcome, const std::string& path) {
  if (outcome == OutputOutcome::Written) ++written;
  if (outcome == OutputOutcome::KeptExisting) kept.push_back(path);
}

std::string setStoppedSentence(int64_t written, int64_t total, int64_t unsure) {
  const std::string changed = "from an input that changed while the run read it.";
  const std::string partlyOld = " (where an earlier run left files of their names, the set there is now partly old).";
  if (unsure > 0) {
    // A batch that took its names, though its folder's flush failed: its files stand in the folder now,
    // over the earlier set's or new, and the message before says what a restart may show of them.
    const int64_t rest = total - written - unsure;
    const std::string named = (unsure == 1 ? " took its name" : " took their names") +
                              std::string(" but may be lost after a restart, as said above");
    std::string text;
    if (total == 1)
      text = "The set's one file was not written for sure before the run stopped: it" + named;
    else if (written <= 0)
      text = "None of the set's " + std::to_string(total) + " files was written for sure before the run stopped: " +
             (rest == 0 ? "all " : "") + std::to_string(unsure) + named;
    else
      text = std::to_string(written) + " of the set's " + std::to_string(total) +
             (written == 1 ? " files was" : " files were") + " written before the run stopped, and " +
             std::to_string(unsure) + " more" + named;
    if (rest <= 0) return text + ".";
    return text + "; the other " + std::to_string(rest) + (rest == 1 ? " was" : " were") + " not written" + partlyOld;
  }
  if (written >= total)
    return total == 1 ? "The set's one file was written, " + changed
                      : "All " + std::to_string(total) + " of the set's files were written, " + changed;
  // Where none was written and no batch took its names, an earlier set in the folder is as it was.
  if (written <= 0)
    return total == 1 ? "The set's one file was not written before the run stopped."
                      : "None of the set's " + std::to_string(total) + " files was written before the run stopped.";
  const int64_t rest = total - written;
  return std::to_string(written) + " of the set's " + std::to_string(total) +
         (written == 1 ? " files was" : " files were") + " written before the run stopped; the other " +
         std::to_string(rest) + (rest == 1 ? " was" : " were") + " not" + partlyOld;
}

namespace {
// The descriptors a file holds while it waits in a batch: its temporary file, and the file it
// replaces.
int64_t descriptorsHeldBy(const OutputFile& out) { return out.fileStood() ? 2 : 1; }

// Whether a file could not be created for want of room (the disk, the quota) or of descriptors.
bool outOfRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EMFILE || error == ENFILE; }
}  // namespace

namespace {
// What a restart may show of `count` files whose names may not have reached the disk, `stood` of them
// over files that stood under their names: "<whose> may not have reached the disk: <folder> could not
// be flushed (<reason>), so after a restart ...". The file system is named only where its flush was
// tried, and a file that stood before only where one did. Their bytes reached the disk before they
// took their names (a set's with their temporary names, by its batch's flush of the whole file
// system), so a file missing after a restart may be found whole under its temporary name: under a
// swap name too, for a file that was to replace one.
std::string namesMayBeLost(const std::string& whose, size_t count, size_t stood, const std::string& folder,
                           const FileError& error, bool throughFileSystem,
                           const std::string& fileSystem = "its file system") {
  const bool one = count == 1;
  const std::string unflushed = throughFileSystem ? "neither " + folder + " nor " + fileSystem + " could be flushed"
                                                  : folder + " could not be flushed";
  std::string text = whose + " may not have reached the disk: " + unflushed + " (" + problemReason(error) +
                     "), so after a restart " + (one ? "the file" : "they") + " may be missing";
  if (stood == count)
    text += one ? ", or the file that stood there before may stand there again"
                : ", or the files that stood there before may stand there again";
  else if (stood > 0)
    text += ", or, where a file stood under a name before, that file may stand there again";
  const std::string named = std::string(", named \".wendrake-\"") + (stood > 0 ? " or \".wendrake-swap-\"" : "") +
                            " and six letters, may then hold ";
  text += one ? "; a temporary file beside it" + named + "it whole."
              : "; temporary files beside them" + named + "them whole, each under a name of its own.";
  return text;
}
}  // namespace

std::string nameUnflushedSentence(const std::string& file, const FileError& error, bool throughFileSystem,
                                  bool overFile) {
  return namesMayBeLost("The name of the file " + quoted(file), 1, overFile ? 1 : 0, "its folder", error,
                        throughFileSystem);
}

std::string namesUnflushedSentence(const std::vector<std::string>& paths, const FileError& error,
                                   bool throughFileSystem) {
  if (paths.size() == 1) return nameUnflushedSentence(paths.front(), error, throughFileSystem, true);
  std::vector<std::string> named;
  const FileItem first = FileItem(paths.front()).parent();
  bool oneFolder = true;
  // Folders of one device lie on one file system, named once.
  bool oneFileSystem = true;
  for (const std::string& path : paths) {
    named.push_back(quoted(path));
    const FileItem folder = FileItem(path).parent();
    oneFolder = oneFolder && folder.absolutePath() == first.absolutePath();
    oneFileSystem = oneFileSystem && (!throughFileSystem || folder.isOnFileSystemOf(first));
  }
  return namesMayBeLost("The names of the files " + listText(named), paths.size(), paths.size(),
                        oneFolder ? "their folder" : "their folders", error, throughFileSystem,
                        oneFolder ? "its file system" : oneFileSystem ? "their file system" : "their file systems");
}

SetFiles::SetFiles(EngineContext& ctx, int64_t files, bool stopsAtFailure)
    : ctx_(ctx),
      total_(files),
      stopsAtFailure_(stopsAtFailure),
      descriptorRoom_(descriptorsToSpare() - kSparedDescriptors) {}

SetFiles::~SetFiles() {
  // A run that leaves without finish() or stop() writes none of the files that wait; what they, or a
  // file the run still held after a stop, left is said all the same, in one message.
  release();
  say("");
}

void SetFiles::noteLeftBehind(OutputFile& out) {
  out.whenLeftBehind([this](const OutputFile::Leftover& left) { left_.push_back(left); });
}

void SetFiles::say(const std::string& text) {
  if (holding_) {
    held_ = joinSentences({held_, text});
    return;
  }
  // The notes of the files that went on come after the text, which may stop the run and so leads; the
  // temporary files the set left come last, each named, in one sentence for those that hold alike.
  std::vector<std::string> sentences{held_, text};
  held_.clear();
  sentences.insert(sentences.end(), notes_.begin(), notes_.end());
  sentences.push_back(leftoversSentence(left_));
  notes_.clear();
  left_.clear();
  if (const std::string message = joinSentences(sentences); !message.empty()) ctx_.message(message);
}

std::unique_ptr<OutputFile> SetFiles::create(const FileItem& item, const std::string& kind,
                                             std::initializer_list<const BinaryStream*> inputs,
                                             const std::string& failure) {
  if (stopped_) {
    say("");  // a stop met while the last file was written, not said yet
    return nullptr;
  }
  FileError error;
  auto out = newOutput(item, kind, inputs, error);
  // Whatever becomes of it, a temporary file it cannot remove is named in the set's message.
  if (out) noteLeftBehind(*out);
  // A file the batch is to write under the name, or under another name of the same file: as one file
  // at a time, the earlier takes its name first and the later replaces it. Where the disk, the quota
  // or the descriptors ran out, the files that wait are finished first, which frees their room.
  bool again = !out && !batch_.empty() && outOfRoom(error.error);
  for (const Waiting& file : batch_) again = again || (out && out->reachesFileOf(*file.out));
  if (again) {
    out.reset();
    if (!finishBatch()) return nullptr;
    out = newOutput(item, kind, inputs, error);
    if (out) noteLeftBehind(*out);
  }
  if (!out) {
    const std::string why =
        failure.empty() ? cannotCreateMessage(item, error) : failure + " " + outputProblemSentence(item, error);
    if (stopsAtFailure_)
      stop(why);
    else if (!stopped_)
      ctx_.message(why);
    return nullptr;
  }
  out->whenFull([this] { return makeRoom(); });
  return out;
}

bool SetFiles::makeRoom() {
  if (stopped_ || batch_.empty()) return false;
  // A stop met here, in the middle of a file's write, is said once that file is given up too (when it
  // is handed to add(), or at the set's end), so that the one message names its temporary file as well.
  holding_ = true;
  const bool finished = finishBatch();
  holding_ = false;
  return finished;
}

bool SetFiles::full() const {
  // The next file holds its descriptors while it is written, before it joins.
  return batch_.size() >= kBatchFiles || batchBytes_ >= kBatchBytes || batchDescriptors_ + 2 > descriptorRoom_;
}

bool SetFiles::add(std::unique_ptr<OutputFile> out, DegradedFiles* degraded) {
  // Its bytes leave the stream's buffer now, for the batch's flush to carry them (where the disk is
  // full, after the files that wait were finished); a write that fails is said by its finish.
  const bool wrote = !stopped_ && out->flush();
  // The run stopped while it was written, where finishing the files that wait to make room stopped it:
  // it is given up, and the stop is said now, with whatever it left.
  if (stopped_) {
    out.reset();
    say("");
    return false;
  }
  out->whenFull({});
  // Whether it is whole is decided now, by its inputs as they were when its last byte was written.
  const bool changed = out->settleInputs();
  // What it replaces (owner, mode, attributes) it takes now, so the batch's flush carries them too.
  out->becomeWhatItReplaces(!degraded && !changed);
  batchBytes_ += out->length();
  batchDescriptors_ += descriptorsHeldBy(*out);
  batch_.push_back({std::move(out), degraded});
  // A file that stops the run is finished at once, after the files before it, which were whole.
  const bool stops = !wrote || (changed && !degraded);
  if (!stops && !full()) return true;
  return finishBatch();
}

bool SetFiles::finish() {
  if (stopped_) say("");  // a stop met while the last file was written, not said yet
  if (stopped_ || (!batch_.empty() && !finishBatch())) return false;
  // What the files that went on met, and the temporary files they left, in one message.
  say("");
  return true;
}

void SetFiles::stop(const std::function<std::string()>& why) {
  // The run stopped before, while the last file was written: that is said, not `why`.
  if (stopped_) say("");
  if (stopped_ || (!batch_.empty() && !finishBatch())) return;
  stopped_ = true;
  say(joinSentences({why(), setStoppedSentence(written_, total_)}));
}

namespace {
// The files a sentence speaks of, by their paths: "the output file "a"", "the set's files "a" and
// "b"", "the set's next 12 files, "a" to "b"".
std::string filesText(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return "the output file " + quoted(paths.front());
  if (paths.size() == 2) return "the set's files " + quoted(paths.front()) + " and " + quoted(paths.back());
  return "the set's next " + std::to_string(paths.size()) + " files, " + quoted(paths.front()) + " to " +
         quoted(paths.back());
}
}  // namespace

std::string batchNotWrittenMessage(const std::vector<std::string>& paths, size_t stood, const FileError& error) {
  const bool one = paths.size() == 1;
  std::string text = "could not write " + filesText(paths) + ": the flush that was to carry " +
                     (one ? "it" : "them") + " to the disk failed (" + problemReason(error) + "), so " +
                     (one ? "it is" : "none of them is") + " sure to be on it.";
  if (one) return text + (stood > 0 ? " The existing file was kept unchanged." : " No file was written under its name.");
  text += " None of them was written";
  if (stood == 0) return text + ".";
  return text + (stood == paths.size() ? ": the files under their names were kept unchanged."
                                       : "; the files that stood under their names were kept unchanged.");
}

std::string namesUnflushedMessage(const std::vector<std::string>& paths, size_t stood, const std::string& folder,
                                  const FileError& error, bool throughFileSystem) {
  const bool one = paths.size() == 1;
  return namesMayBeLost(std::string(one ? "The name of " : "The names of ") + filesText(paths) +
                            (paths.size() > 2 ? "," : ""),
                        paths.size(), stood, "the folder " + quoted(folder), error, throughFileSystem) +
         (one ? " It is" : " They are") + " not counted as written.";
}

bool SetFiles::finishBatch() {
  std::vector<const OutputFile*> files;
  for (const Waiting& file : batch_) files.push_back(file.out.get());
  BatchFlush flush(files);
  if (const int e = flush.flushFiles(); e != 0) {
    // The failed flush decides for the whole batch: no file of it takes its name, none is counted.
    std::vector<std::string> paths;
    size_t stood = 0;
    for (const Waiting& file : batch_) {
      paths.push_back(file.out->targetPath());
      if (file.out->fileStood()) ++stood;
    }
    const std::string text = batchNotWrittenMessage(paths, stood, fileErrorOf(e));
    // Given up, each waiting file's temporary file goes; where the disk refuses that too, it is named.
    release();
    stopped_ = true;
    say(text + " " + setStoppedSentence(written_, total_));
    return false;
  }
  std::vector<std::string> named;  // the files that took their names
  size_t namedOverFiles = 0;       // of them, those that took the place of a file that stood
  std::optional<std::string> stopText;  // what the file the run stopped at says
  for (Waiting& file : batch_) {
    OutputFile& out = *file.out;
    out.flushedWithSet();
    OutputFile::Result result = file.degraded ? out.neverReplace() : out.replace();
    const bool written = result.outcome == OutputOutcome::Written;
    if (written) named.push_back(out.targetPath());
    if (written && out.fileStood()) ++namedOverFiles;
    if (file.degraded) file.degraded->add(result.outcome, out.targetPath());
    // A degraded file is counted whether it was written or kept, for the engine's closing report;
    // only one that could not be written stops the run. A whole one stops it also where its input
    // changed unforeseen.
    const bool fileGoesOn = file.degraded ? result.outcome != OutputOutcome::Failed : written && result.inputs.empty();
    // The temporary files it left are said with those of the whole set, in one sentence; a degraded
    // file that goes on is the engine's to report but for them, which only this result knows.
    left_.insert(left_.end(), std::make_move_iterator(result.leftovers.begin()),
                 std::make_move_iterator(result.leftovers.end()));
    result.leftovers.clear();
    const std::string text =
        file.degraded && fileGoesOn ? std::string() : finishText(out, result, FileNaming::Path, {});
    if (!fileGoesOn && stopsAtFailure_) {
      stopText = text;
      break;
    }
    // What a file that went on met waits for the set's one message, at its end or its stop: a box for
    // each would grow with the set.
    if (!text.empty()) notes_.push_back(text);
  }
  // The names count only once they are on the disk too: a name that may be lost after a restart is no
  // file written.
  std::string folder;
  bool throughFileSystem = false;
  const int e = named.empty() ? 0 : flush.flushNames(&folder, &throughFileSystem);
  std::vector<std::string> said;
  if (stopText) said.push_back(*stopText);
  if (e != 0) {
    said.push_back(namesUnflushedMessage(named, namedOverFiles, folder, fileErrorOf(e), throughFileSystem) + " " +
                   setStoppedSentence(written_, total_, int64_t(named.size())));
  } else {
    written_ += int64_t(named.size());
    if (stopText) said.push_back(setStoppedSentence(written_, total_));
  }
  const bool goOn = !stopText && e == 0;
  // The files after a stop are given up: their temporary files go, and nothing takes their names.
  release();
  stopped_ = !goOn;
  if (goOn) return true;
  // Said once the names are on the disk: a message box waits for the user.
  say(joinSentences(said));
  return false;
}

void SetFiles::release() {
  batch_.clear();
  batchBytes_ = 0;
  batchDescriptors_ = 0;
}

Finished finishNewFileOnly(EngineContext& ctx, OutputFile& out) {
  return reportOf(ctx, out, out.neverReplace(), FileNaming::Path, {});
}

std::string listText(const std::vector<std::string>& parts) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text;
}

std::string zeroBudgetMessage(const FileItem& input) {
  return "input file " + quoted(input) +
         " names far more data than it holds: the run stopped rather than write more zeros than the file's own "
         "size.";
}

}  // namespace wendrake
