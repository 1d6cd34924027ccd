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
  std::string reason = problemReason(problem);
  // A mark of the folder is said of the folder the message names.
  if (reason.starts_with("its folder ")) reason.replace(0, std::string("its folder").size(), "it");
  return "cannot write into the folder " + quoted(folder) + ": " + reason + ".";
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

namespace {
std::string finishText(const OutputFile& out, const OutputFile::Result& result, FileNaming naming,
                       const std::vector<CutInput>& cuts) {
  return finishText(out.targetPath(), result, naming, cuts);
}

Finished reportOf(EngineContext& ctx, const OutputFile& out, const OutputFile::Result& result, FileNaming naming,
                  const std::vector<CutInput>& cuts) {
  // What the Result names stays owed to the output's entry in the run's account, held by the Result and
  // then by the Finished: where an exception ends the run before these words are shown, the run's words
  // say what the output left (and that its result took its name, which the output noted itself).
  Finished f;
  f.account = result.account;
  f.outcome = result.outcome;
  f.inputsChanged = !result.inputs.empty();
  // A name that may be lost after a restart is no file written: the engine says none, and the message
  // box says why at once, as a failure is said.
  if (result.outcome == OutputOutcome::Written && result.nameUnflushed.problem != FileProblem::None) {
    f.outcome = OutputOutcome::Failed;
    ctx.message(joinSentences({"could not write the output file " + quoted(out.targetPath()) + " for sure.",
                               finishText(out, result, FileNaming::Path, cuts)}));
    f.said();
    return f;
  }
  const std::string text = finishText(out, result, naming, cuts);
  // A failure is said at once; the rest is the engine's to say.
  if (result.outcome == OutputOutcome::Failed) {
    ctx.message(text);
    f.said();
  } else {
    f.report = text;
  }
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
  Finished f = finishOutputReport(ctx, out, FileNaming::Path, cuts);
  if (!f.report.empty()) ctx.message(f.report);
  f.said();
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

void DegradedFiles::add(OutputOutcome outcome, const std::string& path, const RunAccount::Ref& entry) {
  if (outcome == OutputOutcome::Written) ++written;
  if (outcome != OutputOutcome::KeptExisting) return;
  kept.push_back(path);
  keptEntries.push_back(entry);
}

std::string DegradedFiles::keptPathNow(size_t i) const {
  return i < keptEntries.size() && keptEntries[i] ? keptEntries[i].pathNow() : kept.at(i);
}

namespace {
// The descriptors a file holds while it waits in a batch: its temporary file, and the file it
// replaces.
int64_t descriptorsHeldBy(const OutputFile& out) { return out.fileStood() ? 2 : 1; }

// Whether a file could not be created for want of room (the disk, the quota) or of descriptors.
bool outOfRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EMFILE || error == ENFILE; }
}  // namespace

SetFiles::SetFiles(EngineContext& ctx, int64_t files, bool stopsAtFailure)
    : ctx_(ctx),
      total_(files),
      stopsAtFailure_(stopsAtFailure),
      account_(RunAccount::open()),
      descriptorRoom_(descriptorsToSpare() - kSparedDescriptors) {
  // The room an exception's way out needs is taken now, once for the run, not for each file.
  account_.beginSet(files, kBatchFiles);
  batch_.reserve(kBatchFiles);
  reasonsSaid_.reserve(4);
}

SetFiles::~SetFiles() {
  // A run that leaves without finish() or stop() writes none of the files that wait; what they, or a
  // file the run still held after a stop, left is said all the same, in one message. Where an exception
  // ends the run, what the set has to say moves into its entry in the run's account (which takes no
  // memory) for the exception's words, and the files that wait are given up (what they leave is noted
  // in their own entries).
  if (std::uncaught_exceptions() <= uncaught_) {
    try {
      release();
      say("");
      // Where an exception ends the run after this, its words say how far the set came.
      if (finished_) account_.setEnded(written_, degradedWritten_);
      return;
    } catch (...) {
      // Memory refused for the message: its words go to the run's words, as on an exception's way out.
    }
    // A set that ended as it should said how far it came then: only what it still had to say waits for the
    // run's words, never its count again, as if something had stopped it.
    if (finished_) {
      if (!held_.empty() || !notes_.empty() || !left_.empty()) {
        account_.keepSet(written_, degradedWritten_, true, false);
        account_.keepWords(held_, notes_, reasonsSaid_);
        account_.keepLeftovers(left_);
      } else {
        account_.setEnded(written_, degradedWritten_);
      }
      release();
      return;
    }
  }
  keepForTheRunsWords();
  release();
}

void SetFiles::keepForTheRunsWords() noexcept {
  // How far the set came, where nothing said it yet: the files of the batch the exception stopped that
  // had taken their names (or begun to, written over the old files in place), their names not yet
  // flushed to the disk, are counted apart and named, from their own entries.
  account_.keepSet(written_, degradedWritten_, stopped_ || ended_, finished_);
  for (const Waiting& file : batch_) {
    account_.keepImage(file.out->account());
    // What the Result of an image the exception stopped named, which the set's words did not take over.
    file.out->account().due();
  }
  // The file the set stopped at, whose words were not the set's yet: counted as the others of its batch.
  account_.keepImage(stopImage_);
  stopImage_.due();
  account_.keepWords(held_, notes_, reasonsSaid_);
  account_.keepLeftovers(left_);
  finished_ = false;
}

void SetFiles::say(const std::string& text) {
  if (holding_) {
    held_ = joinSentences({held_, text});
    return;
  }
  held_ = joinSentences({held_, text});
  // The notes of the files that went on come after the text, which may stop the run and so leads; the
  // temporary files the set left come last, each named, in one sentence for each reason of those that
  // hold alike, with those its files left outside their finishes (a file given up while it waited or was
  // written), which the run's account holds. All of it stays the set's until the message is shown:
  // where memory is refused on the way, the exception's words say it.
  std::vector<std::string> sentences{held_};
  sentences.insert(sentences.end(), notes_.begin(), notes_.end());
  RunAccount::Reading due;
  sentences.push_back(due.words(left_, reasonsSaid_));
  if (const std::string message = joinSentences(sentences); !message.empty()) ctx_.message(message);
  due.said();
  held_.clear();
  notes_.clear();
  left_.clear();
  reasonsSaid_.clear();
}

void SetFiles::noteReasonSaid(FileError&& reason, size_t roomKept) noexcept {
  if (std::find(reasonsSaid_.begin(), reasonsSaid_.end(), reason) != reasonsSaid_.end()) return;
  // Only into the room taken at the start (a place kept for the stop's reason): a reason not noted is
  // given again, which loses nothing.
  if (reasonsSaid_.size() + roomKept < reasonsSaid_.capacity()) reasonsSaid_.push_back(std::move(reason));
}

std::unique_ptr<OutputFile> SetFiles::create(const FileItem& item, const std::string& kind,
                                             std::initializer_list<const BinaryStream*> inputs,
                                             const std::string& failure) {
  if (stopped_) {
    say("");  // a stop met while the last file was written, not said yet
    return nullptr;
  }
  // The set's folder, which an exception's words name where they say how far the set came.
  if (!described_) {
    account_.describe({}, item.parent().absolutePath(), {});
    described_ = true;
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
  // Known before anything else here may run out of memory: where its temporary file stays, it is never
  // said to be whole.
  if (degraded) out->markDegraded();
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
    held_ = joinSentences(
        {held_, batchNotWrittenMessage(paths, stood, fileErrorOf(e)), setStoppedSentence(written_, total_)});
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
  int64_t namedDegraded = 0;  // of them, those made from an input that ended early
  std::optional<std::string> stopText;  // what the file the run stopped at says
  // That file's reason, and whether it was written over in place (counted apart, as it is neither the old
  // file nor the result).
  FileError stopError;
  bool stopInPlace = false;
  for (Waiting& file : batch_) {
    OutputFile& out = *file.out;
    out.flushedWithSet();
    // (Its path is taken before it can take its name: counting it then takes no memory.)
    std::string path = out.targetPath();
    OutputFile::Result result = file.degraded ? out.neverReplace() : out.replace();
    const bool written = result.outcome == OutputOutcome::Written;
    if (written) named.push_back(std::move(path));
    if (written && out.fileStood()) ++namedOverFiles;
    if (written && file.degraded) ++namedDegraded;
    if (file.degraded) file.degraded->add(result.outcome, out.targetPath(), result.account);
    // A degraded file is counted whether it was written or kept, for the engine's closing report;
    // only one that could not be written stops the run. A whole one stops it also where its input
    // changed unforeseen.
    const bool fileGoesOn = file.degraded ? result.outcome != OutputOutcome::Failed : written && result.inputs.empty();
    // The temporary files it left are said with those of the whole set, in one sentence for each
    // reason; a degraded file that goes on is the engine's to report but for every other file it left
    // (the whole result kept beside it, its sidecar's own finish), which only this result knows.
    left_.insert(left_.end(), std::make_move_iterator(result.leftovers.begin()),
                 std::make_move_iterator(result.leftovers.end()));
    result.leftovers.clear();
    std::string text = file.degraded && fileGoesOn ? filesLeftSentence(result, out.targetPath(), reasonsSaid_)
                                                   : finishText(out.targetPath(), result, FileNaming::Path, {},
                                                                reasonsSaid_);
    if (!fileGoesOn && stopsAtFailure_) {
      stopText = std::move(text);
      stopImage_ = result.account;
      stopError = std::move(result.error);
      stopInPlace = !result.resultKeptAt.empty() && result.outcome != OutputOutcome::Written &&
                    result.kept != OutputFile::Kept::Replaced && result.fileStands;
      break;
    }
    // What a file that went on met waits for the set's one message, at its end or its stop: a box for
    // each would grow with the set. The reason its sidecar was refused for is not given again there.
    // (Taken before the note, as what memory refuses then is the file's own to say.)
    const OutputFile::Result* sidecar = result.sidecarResult.get();
    FileError sidecarReason =
        !text.empty() && sidecar && sidecar->outcome == OutputOutcome::Failed ? sidecar->error : FileError{};
    if (!text.empty()) notes_.push_back(std::move(text));
    result.account.said();
    if (sidecarReason.problem != FileProblem::None) noteReasonSaid(std::move(sidecarReason), 1);
  }
  // The names count only once they are on the disk too: a name that may be lost after a restart is no
  // file written.
  std::string folder;
  bool throughFileSystem = false;
  const int e = named.empty() ? 0 : flush.flushNames(&folder, &throughFileSystem);
  if (e == 0) {
    // Counted: the files are the set's written ones now, and none is the batch's any more (the files after
    // a stop are given up: their temporary files go, and nothing takes their names).
    written_ += int64_t(named.size());
    degradedWritten_ += namedDegraded;
    named.clear();
    release();
  }
  std::vector<std::string> said;
  if (stopText) said.push_back(*stopText);
  if (e != 0) {
    said.push_back(joinSentences({namesUnflushedMessage(named, namedOverFiles, folder, fileErrorOf(e),
                                                        throughFileSystem),
                                  setStoppedSentence(written_, total_, int64_t(named.size()))}));
  } else if (stopText) {
    said.push_back(setStoppedUnsureSentence(written_, total_, {}, stopInPlace ? 1 : 0, true));
  }
  // The notes of files before it are said after the stop's words: a sidecar's reason those give is not
  // given again there.
  if (stopText && stopError.problem != FileProblem::None)
    for (std::string& note : notes_) sidecarReasonSaidBefore(note, stopError);
  const bool goOn = !stopText && e == 0;
  if (!goOn) {
    held_ = joinSentences({held_, joinSentences(said)});
    stopped_ = true;
  }
  // The words of the file the run stopped at are the set's from here, said in its message or moved into
  // its entry on a way out, with the reason they gave.
  if (stopText) {
    noteReasonSaid(std::move(stopError), 0);
    stopImage_.said();
    stopImage_ = {};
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
  // Each gives its temporary file up in turn; what it cannot remove is noted in its entry in the run's
  // account, which takes no memory, and said with the set's message.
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
