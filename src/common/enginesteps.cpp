#include "common/enginesteps.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/io/setflush.h"

namespace wendrake {

namespace {
std::string quoted(const std::string& path) { return "\"" + path + "\""; }
std::string quoted(const FileItem& item) { return quoted(item.absolutePath()); }
}  // namespace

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
// names it), and why. Where the whole result stays beside it, what the file then holds is said with
// the files the output left (filesLeftSentence), and nothing here.
std::string keptSentence(const OutputFile::Result& result, const std::string& file) {
  if (!result.resultKeptAt.empty()) return "";
  const std::string named = quoted(file);
  switch (result.kept) {
    case OutputFile::Kept::Appeared:
      return " A file " + named + " appeared under the name during the run and was kept.";
    case OutputFile::Kept::Replaced:
      return " Another program put a new file " + named + " in the place of the old one during the run; it was kept.";
    case OutputFile::Kept::Rewritten:
      return " Another program wrote to the file " + named + " during the run; it was left as that program wrote it.";
    case OutputFile::Kept::Unsettled:
      return " The permissions, owner or attributes of the file " + named +
             " changed while the run put its result in place, so the result could not take them as they are; the "
             "file was kept unchanged.";
    case OutputFile::Kept::Protected:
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

// Where the copy of a result over the file in place did not end whole, or the file was protected too
// late: what the file under the name (`file`, as the report names it) holds, and that the whole result
// is in the temporary file beside it.
std::string resultKeptSentence(const OutputFile::Result& result, const std::string& file) {
  const std::string named = quoted(file), at = quoted(result.resultKeptAt);
  switch (result.outcome) {
    case OutputOutcome::Failed:
      if (result.lengthened)
        return "Nothing of the result was written over the file in place, but " + std::string(kLengthenedFile) +
               "; the whole result is in " + at + ".";
      if (result.cutFailed)
        return "The whole result was written over the file in place, but the file could not be cut to its length, so "
               "the old file's last bytes remain behind it; the whole result is in " + at + ".";
      // A folder made at the name while the copy ran: the file written over went from the name.
      if (result.error.problem == FileProblem::Folder)
        return "The file that stood under the name was moved or removed while the result was written over it in "
               "place; the whole result is in " + at + ".";
      return "The file was written over in part; the whole result is in " + at + ".";
    case OutputOutcome::KeptExisting:
      break;
    case OutputOutcome::Written:
      if (result.protection != FileProblem::None)
        return "The file " + named + " was " + protectedHow(result.protection) +
               " while the result was written over it in place, too late to keep it: it now holds the result, and a "
               "copy of the whole result is in " + at + ".";
      return "A copy of the whole result is in " + at + ".";
  }
  switch (result.kept) {
    case OutputFile::Kept::Replaced:
      return "Another program put a new file " + named +
             " under the name while the result was written over the old one in place; the new file was kept, and the "
             "whole result is in " + at + ".";
    case OutputFile::Kept::Rewritten: {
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
      return "Another program wrote to the file " + named + when + at + ".";
    }
    case OutputFile::Kept::Protected:
      if (result.lengthened)
        return "The file " + named + " was " + protectedHow(result.protection) +
               " during the run, before the first byte of the result was written over it in place; but " +
               kLengthenedFile + ". The whole result is in " + at + ".";
      break;
    default:
      break;
  }
  // What the kept file is, as said where no result stays beside it, and where the result is.
  OutputFile::Result said = result;
  said.resultKeptAt.clear();
  std::string text = keptSentence(said, file);
  if (text.starts_with(' ')) text.erase(0, 1);
  return text + " The whole result is in " + at + ".";
}

// Where a file another program put under the name, or the file that stood there, stays beside the
// name: what it is and what stands under the name.
std::string theirsSentence(const OutputFile::Result& result, const std::string& file) {
  const std::string at = quoted(result.theirsKeptAt);
  if (result.exchangeUnknown)
    return "The result took the place of the file " + quoted(file) +
           " in one exchange, but the run could not then look at the name or at what came out from under it (" +
           problemReason(result.theirsError) +
           "), so it could not undo the exchange and cannot tell what stands where: the name may hold the result, "
           "and " +
           at +
           " the file that stood there before, or one another program saved there at that very moment; keep the one "
           "you want under the name and delete the other.";
  if (result.undoUnlooked)
    return "The run put back the file that stood under the name, but could not then look at what that brought "
           "out (" + problemReason(result.theirsError) + "): it is in " + at +
           ", the run's own result or a file another program saved under the name at that very moment; keep the "
           "one you want under the name and delete the other.";
  if (result.theirsSavedAgain && result.theirsIsLatest)
    return "Another program saved files under the name again and again while the run put back the one it had taken "
           "from there, and the run stopped after three tries: the latest of those files is in " + at +
           ", and an earlier one stands under the name: keep the one you want under the name and delete the other.";
  if (result.theirsSavedAgain)
    return "Another file was saved under the name while the run put back the one it had taken from there; that "
           "later file stands under the name, and the one taken from there is in " + at +
           ": keep the one you want under the name and delete the other.";
  return "The file that stood under the name at that moment could not be put back (" +
         problemReason(result.theirsError) + "); it is in " + at + ".";
}

// Adds a sentence to a report's text, after a blank where the text holds some.
void add(std::string& text, const std::string& sentence) {
  if (sentence.empty()) return;
  if (!text.empty()) text += ' ';
  text += sentence;
}

// What a failure says (for the caller's own lead, such as "could not write the output file "<path>": "):
// "<reason>.", what became of the file under the name (`saysName`: where no whole result stays beside
// it, whether a file stands there, and that the one that stood was removed), every file it left, and
// the inputs.
std::string failedReport(const OutputFile::Result& result, const std::string& file, const std::string& inputs,
                         bool saysName);
}  // namespace


namespace {
// What became of the sidecar `path` beside an output, whose own finish gave it the output's kind: why it
// could not take it, and what else its finish met and left.
std::string sidecarSentence(const OutputFile::Result& sidecar, const std::string& path) {
  const std::string lead = "The sidecar " + quoted(path) + " beside it could not take the new file kind";
  const std::string inputs = inputsReport({}, sidecar.inputs, FileNaming::Path);
  switch (sidecar.outcome) {
    case OutputOutcome::Failed:
      return lead + ": " + failedReport(sidecar, path, inputs, false);
    case OutputOutcome::KeptExisting:
      return lead + ". " + outcomeReport(sidecar, path, FileNaming::Path);
    case OutputOutcome::Written:
      break;
  }
  return outcomeReport(sidecar, path, FileNaming::Path);
}

std::string failedReport(const OutputFile::Result& result, const std::string& file, const std::string& inputs,
                         bool saysName) {
  std::string text = problemReason(result.error) + ".";
  // What it says of the file under the name is what stands there at the end; where the whole result
  // stays beside it, or the run cannot tell what stands there, the files it left say it.
  if (saysName && result.resultKeptAt.empty() && !result.exchangeUnknown) {
    text += result.fileStands ? " The existing file was kept unchanged." : " No file was written under its name.";
    if (result.stoodRemoved)
      text += " The file " + quoted(file) + " that stood under the name was removed during the run.";
  }
  add(text, filesLeftSentence(result, file));
  add(text, inputs);
  return text;
}
}  // namespace

std::string filesLeftSentence(const OutputFile::Result& result, const std::string& output) {
  std::string text;
  if (!result.resultKeptAt.empty()) add(text, resultKeptSentence(result, output));
  if (!result.theirsKeptAt.empty()) add(text, theirsSentence(result, output));
  add(text, leftoversSentence(result.leftovers));
  if (result.sidecarResult) add(text, sidecarSentence(*result.sidecarResult, result.sidecar));
  return text;
}

std::string outcomeReport(const OutputFile::Result& result, const std::string& outputPath, FileNaming naming,
                          const std::vector<CutInput>& cuts) {
  const std::string inputs = inputsReport(cuts, result.inputs, naming);
  const std::string output = fileNamed(outputPath, naming);
  if (result.outcome == OutputOutcome::Failed) return failedReport(result, output, inputs, true);
  std::string text = inputs;
  if (result.outcome == OutputOutcome::KeptExisting) text += keptSentence(result, output);
  if (result.stoodRemoved)
    text += " The file " + quoted(output) +
            " that stood under the name was removed during the run; the result took its name as a new file.";
  if (text.starts_with(' ')) text.erase(0, 1);
  add(text, filesLeftSentence(result, output));
  if (result.nameUnflushed.problem != FileProblem::None)
    add(text, nameUnflushedSentence(output, result.nameUnflushed, result.nameUnflushedFileSystem,
                                    result.nameUnflushedOverFile));
  return text;
}

Finished::~Finished() {
  if (std::uncaught_exceptions() <= uncaught_) return;
  try {
    if (!filesLeft.empty()) OutputFile::leaveUnsaid(std::move(filesLeft));
  } catch (...) {
  }
}

std::string finishText(const std::string& outputPath, const OutputFile::Result& result, FileNaming naming,
                       const std::vector<CutInput>& cuts) {
  if (result.outcome == OutputOutcome::Failed)
    return "could not write the output file " + quoted(outputPath) + ": " +
           outcomeReport(result, outputPath, FileNaming::Path, cuts);
  return outcomeReport(result, outputPath, naming, cuts);
}

namespace {
std::string finishText(const OutputFile& out, const OutputFile::Result& result, FileNaming naming,
                       const std::vector<CutInput>& cuts) {
  return finishText(out.targetPath(), result, naming, cuts);
}

Finished reportOf(EngineContext& ctx, const OutputFile& out, const OutputFile::Result& result, FileNaming naming,
                  const std::vector<CutInput>& cuts) {
  // Until its words are shown, or handed to the engine, what the finish did is said with an exception's
  // words (memory refused while they are made): that the result took its name, and what it met and left.
  bool noted = false;
  const UnsaidOnException unsaid([&] {
    if (result.outcome != OutputOutcome::Written || noted) return finishText(out, result, FileNaming::Path, cuts);
    return joinSentences(
        {placedSentence({out.targetPath()}), outcomeReport(result, out.targetPath(), FileNaming::Path, cuts)});
  });
  // Where an exception ends the run after this, even once these words are said, its words say that the
  // result took its name.
  if (result.outcome == OutputOutcome::Written) {
    OutputFile::noteTookName({out.targetPath(), result.nameUnflushed.problem == FileProblem::None,
                              result.nameUnflushedOverFile});
    noted = true;
  }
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
  // Last, so that an exception before leaves the words to the guard above alone.
  f.filesLeft = filesLeftSentence(result, out.targetPath());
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

std::string setStoppedSentence(int64_t written, int64_t total, int64_t unsure, bool saidAbove,
                               const std::vector<std::string>& unsureFiles) {
  const std::string changed = "from an input that changed while the run read it.";
  const std::string partlyOld = " (where an earlier run left files of their names, the set there is now partly old).";
  if (unsure > 0) {
    // A batch that took its names, though its folder's flush failed: its files stand in the folder now,
    // over the earlier set's or new, and the message before says what a restart may show of them.
    const int64_t rest = total - written - unsure;
    // No message above named them: they are named here, so that a user knows which files are new.
    std::vector<std::string> quotedFiles;
    for (const std::string& file : unsureFiles) quotedFiles.push_back(quoted(file));
    const std::string which = saidAbove || quotedFiles.empty() ? "" : " (" + listText(quotedFiles) + ")";
    const std::string named =
        saidAbove ? (unsure == 1 ? " took its name" : " took their names") +
                        std::string(" but may be lost after a restart, as said above")
                  : which + (unsure == 1 ? " had taken its place, or begun to, but the run stopped before it was sure "
                                           "to be on the disk"
                                         : " had taken their places, or begun to, but the run stopped before they "
                                           "were sure to be on the disk");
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
  // file the run still held after a stop, left is said all the same, in one message. Where an exception
  // ends the run, that goes with the exception's words, with how far the set came; memory refused
  // meanwhile must not end the process.
  const bool unwinding = std::uncaught_exceptions() > uncaught_;
  for (int tries = 0; tries < 2; ++tries) {
    try {
      release();
      if (unwinding) {
        leaveUnsaid();
      } else {
        say("");
      }
      break;
    } catch (...) {
    }
  }
}

void SetFiles::leaveUnsaid() {
  // How far the set came, where nothing said it yet: the files that took their names in the batch the
  // exception stopped stand in the folder, but its flush never carried their names to the disk (a file
  // whose finish the exception ended after it took its name among them).
  if (!stopped_ && !ended_) {
    // So are those written over in place, whole or in part, before the exception (said below).
    OutputFile::Unsaid unsaid = OutputFile::takeUnsaid();
    const auto counted = [&](const std::string& file) {
      return std::find(named_.begin(), named_.end(), file) != named_.end();
    };
    try {
      std::vector<std::string> more;
      for (const OutputFile::Unsaid::Placed& placed : unsaid.placed) more.push_back(placed.target);
      for (const OutputFile::Leftover& left : unsaid.left)
        if (left.fileChanged()) more.push_back(left.of);
      named_.reserve(named_.size() + more.size());
      for (std::string& file : more)
        if (!counted(file)) named_.push_back(std::move(file));
    } catch (...) {
      OutputFile::leaveUnsaid(std::move(unsaid));
      throw;
    }
    unsaid.placed.clear();
    OutputFile::leaveUnsaid(std::move(unsaid));
    notes_.insert(notes_.begin(), setStoppedSentence(written_, total_, int64_t(named_.size()), false, named_));
    ended_ = true;
  } else if (finished_) {
    // Written whole before the exception, which came while the run went on.
    notes_.insert(notes_.begin(), total_ == 1 ? std::string("The set's one file was written before the run stopped.")
                                              : "All " + std::to_string(total_) +
                                                    " of the set's files were written before the run stopped.");
    finished_ = false;
  }
  if (!held_.empty()) notes_.insert(notes_.begin(), held_);
  held_.clear();
  for (std::string& note : notes_) OutputFile::leaveUnsaid(std::move(note));
  notes_.clear();
  for (OutputFile::Leftover& left : left_) OutputFile::leaveUnsaid(std::move(left));
  left_.clear();
}

void SetFiles::say(const std::string& text) {
  if (holding_) {
    held_ = joinSentences({held_, text});
    return;
  }
  // What the set's files left outside their finishes (a file given up while it waited or was written)
  // joins what their finishes left, so that the one message names them all.
  OutputFile::Unsaid unsaid = OutputFile::takeUnsaid();
  try {
    left_.reserve(left_.size() + unsaid.left.size());
    notes_.reserve(notes_.size() + unsaid.sentences.size());
  } catch (...) {
    OutputFile::leaveUnsaid(std::move(unsaid));
    throw;
  }
  // (With the room taken, the moves cannot fail.)
  left_.insert(left_.begin(), std::make_move_iterator(unsaid.left.begin()), std::make_move_iterator(unsaid.left.end()));
  notes_.insert(notes_.end(), std::make_move_iterator(unsaid.sentences.begin()),
                std::make_move_iterator(unsaid.sentences.end()));
  held_ = joinSentences({held_, text});
  // The notes of the files that went on come after the text, which may stop the run and so leads; the
  // temporary files the set left come last, each named, in one sentence for each reason of those that
  // hold alike. All of it stays the set's until the message is shown: where memory is refused on the
  // way, an exception's words say it.
  std::vector<std::string> sentences{held_};
  sentences.insert(sentences.end(), notes_.begin(), notes_.end());
  sentences.push_back(leftoversSentence(left_));
  if (const std::string message = joinSentences(sentences); !message.empty()) ctx_.message(message);
  held_.clear();
  notes_.clear();
  left_.clear();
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
  // A file the batch is to write under the name, or under another name of the same file: as one file
  // at a time, the earlier takes its name first and the later replaces it. Where the disk, the quota
  // or the descriptors ran out, the files that wait are finished first, which frees their room.
  bool again = !out && !batch_.empty() && outOfRoom(error.error);
  for (const Waiting& file : batch_) again = again || (out && out->reachesFileOf(*file.out));
  if (again) {
    // (Whatever becomes of a file given up, a temporary file it cannot remove is named in the set's
    // message.)
    if (out) out->giveUp();
    out.reset();
    if (!finishBatch()) return nullptr;
    out = newOutput(item, kind, inputs, error);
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
    out->giveUp();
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
  ended_ = finished_ = true;
  // What the files that went on met, and the temporary files they left, in one message.
  say("");
  return true;
}

void SetFiles::stop(const std::function<std::string()>& why) {
  // The run stopped before, while the last file was written: that is said, not `why`.
  if (stopped_) say("");
  if (stopped_ || (!batch_.empty() && !finishBatch())) return;
  // The words are the set's before it counts as stopped: where memory is refused while they are made,
  // the words of the exception say how far it came instead.
  held_ = joinSentences({held_, why(), setStoppedSentence(written_, total_)});
  stopped_ = true;
  say("");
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
  const int flushed = flush.flushFiles();
  // What the flush gave decides what each file's temporary file is said to hold where it stays.
  for (Waiting& file : batch_) file.out->flushedInBatch(flushed == 0);
  if (const int e = flushed; e != 0) {
    // The failed flush decides for the whole batch: no file of it takes its name, none is counted.
    std::vector<std::string> paths;
    size_t stood = 0;
    for (const Waiting& file : batch_) {
      paths.push_back(file.out->targetPath());
      if (file.out->fileStood()) ++stood;
    }
    held_ = joinSentences({held_, batchNotWrittenMessage(paths, stood, fileErrorOf(e)) + " " +
                                       setStoppedSentence(written_, total_)});
    stopped_ = true;
    // Given up, each waiting file's temporary file goes; where the disk refuses that too, it is named.
    release();
    say("");
    return false;
  }
  std::vector<std::string>& named = named_;  // the files that took their names
  named.clear();
  // The room first: a file that took its name is counted whatever comes after.
  named.reserve(batch_.size());
  size_t namedOverFiles = 0;  // of them, those that took the place of a file that stood
  std::optional<std::string> stopText;  // what the file the run stopped at says
  for (Waiting& file : batch_) {
    OutputFile& out = *file.out;
    out.flushedWithSet();
    // (Its path is taken before it can take its name: counting it then takes no memory.)
    std::string path = out.targetPath();
    OutputFile::Result result = file.degraded ? out.neverReplace() : out.replace();
    const UnsaidOnException unsaid([&] { return filesLeftSentence(result, out.targetPath()); });
    const bool written = result.outcome == OutputOutcome::Written;
    if (written) named.push_back(std::move(path));
    if (written && out.fileStood()) ++namedOverFiles;
    if (file.degraded) file.degraded->add(result.outcome, out.targetPath());
    // A degraded file is counted whether it was written or kept, for the engine's closing report;
    // only one that could not be written stops the run. A whole one stops it also where its input
    // changed unforeseen.
    const bool fileGoesOn = file.degraded ? result.outcome != OutputOutcome::Failed : written && result.inputs.empty();
    // The temporary files it left are said with those of the whole set, in one sentence for each
    // reason; a degraded file that goes on is the engine's to report but for them, which only this
    // result knows.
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
    named.clear();
    if (stopText) said.push_back(setStoppedSentence(written_, total_));
  }
  const bool goOn = !stopText && e == 0;
  if (!goOn) {
    held_ = joinSentences({held_, joinSentences(said)});
    stopped_ = true;
  }
  named.clear();
  // The files after a stop are given up: their temporary files go, and nothing takes their names.
  release();
  if (goOn) return true;
  // Said once the names are on the disk: a message box waits for the user.
  say("");
  return false;
}

void SetFiles::release() {
  // Each gives its temporary file up in turn, outside any destructor: where what it left cannot be said
  // (memory refused), it keeps it, for the set's end to give up again.
  for (Waiting& file : batch_) file.out->giveUp();
  batch_.clear();
  batchBytes_ = 0;
  batchDescriptors_ = 0;
}

Finished finishNewFileOnly(EngineContext& ctx, OutputFile& out) {
  return reportOf(ctx, out, out.neverReplace(), FileNaming::Path, {});
}

std::string zeroBudgetMessage(const FileItem& input) {
  return "input file " + quoted(input) +
         " names far more data than it holds: the run stopped rather than write more zeros than the file's own "
         "size.";
}

}  // namespace wendrake
