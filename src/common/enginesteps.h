// Steps that engines of every subsystem take in the same way: choosing, checking and opening their
// inputs, creating and finishing their outputs, and what they say when a file cannot be used.
//
// Every refusal names the file or folder and the reason, so no engine ever stops in silence.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/enginecontext.h"
#include "platform/io/filewords.h"
#include "platform/io/outputfile.h"

namespace wendrake {

// "cannot read "<path>": <reason>." for an input file.
std::string cannotReadMessage(const FileItem& input, FileProblem problem);
// "could not create the output file "<path>": <reason>." for an output file.
std::string cannotCreateMessage(const FileItem& output, const FileError& error);
inline std::string cannotCreateMessage(const FileItem& output, FileProblem problem) {
  return cannotCreateMessage(output, FileError{problem, 0});
}
// Why an output cannot be created: as problemReason, but a missing piece is its folder, since the
// output's own name need not exist.
std::string outputProblemReason(const FileError& error);
// ""<path>": <reason>." after an engine's own words for an output it could not create.
std::string outputProblemSentence(const FileItem& file, const FileError& error);
// "cannot read the folder "<path>": <reason>." for a folder of inputs.
std::string cannotListMessage(const FileItem& folder, FileProblem problem);
// "cannot write into the folder "<path>": <reason>." for a folder of outputs.
std::string cannotWriteIntoMessage(const FileItem& folder, FileProblem problem);

// Whether an item names a file the engine can read: a regular file (or a link to one) that is
// readable. Checked without opening it, so a named pipe never blocks.
bool usableInputFile(const FileItem& file);
// The same, saying why when it is not; `after` ends that message (what the refusal leaves behind).
bool acceptInputFile(EngineContext& ctx, const FileItem& file, const std::string& after = "");
// Whether a folder can be listed for inputs; a message naming it when not.
bool acceptInputFolder(EngineContext& ctx, const FileItem& folder);
// Whether new files can be written into a folder; a message naming it when not.
bool acceptOutputFolder(EngineContext& ctx, const FileItem& folder);

// The engine's open-file dialog ("Select", any file). Nothing when it was cancelled (silently) or
// the chosen item is no usable input file (with a message saying why).
std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt);

// The engine's folder dialog ("Select"), starting in the folder of `near` when one is given. Nothing
// when it was cancelled; the chosen item may still be no folder (see acceptInputFolder and
// acceptOutputFolder).
std::optional<FileItem> chooseFolder(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                     const FileItem* near = nullptr, const std::string& filter = "");

// The engine's save-file dialog ("Save", any file) for an output made from `input`, starting in
// the input's folder. Nothing when it was cancelled. `offersReplacing`: see FileRequest.
std::optional<FileItem> chooseOutputFile(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const FileItem& input,
                                         bool offersReplacing = true);

// Opens a chosen input; a message naming it and the reason when it cannot be opened (gone since it
// was chosen, a pipe, a folder, unreadable), ended by `after`.
std::unique_ptr<BinaryStream> openInputFile(EngineContext& ctx, const FileItem& item, const std::string& after = "");

// Creates the output `item` of file kind `kind` (a temporary file until it is finished) from the
// run's `inputs` (null ones are passed over); a message naming it and the reason when it cannot be
// created (its folder missing or read-only, a link to nothing, a folder, a file the user may not
// write, a name too long). Created before the run writes anything, so a refusal costs nothing.
std::unique_ptr<OutputFile> createOutput(EngineContext& ctx, const FileItem& item, const std::string& kind,
                                         std::initializer_list<const BinaryStream*> inputs = {});


// What became of a finished output, and what the engine is to say about it: which inputs ended
// early and what they lacked, and, where so, that the existing file was kept. The report is empty
// for a whole result put in place, and for a failure, which is said at once; it never begins with a
// blank. A result that took its name but whose folder could not be flushed is not written for sure
// (after a restart it may be missing): it is Failed here, said at once.
struct Finished {
  OutputOutcome outcome = OutputOutcome::Failed;
  std::string report;
  // Every file the output left beside the name, in words (filesLeftSentence), for an engine that says
  // its own sentence in place of the report: it adds these, so that no file left goes unnamed.
  std::string filesLeft;
  bool inputsChanged = false;  // an input ended early or changed while the run read it
  bool written() const { return outcome == OutputOutcome::Written; }
  // What the report names stays owed to the output's entry in the run's account while this is held:
  // where an exception ends the run before the engine said it, the run's words say what it left. The
  // engine calls said() once its message with the report (or with filesLeft) is shown.
  RunAccount::Ref account;
  void said() { account.said(); }
};

// Finishes an output. A whole result replaces a file of its name. A degraded one, by the `cuts`
// the engine found, by a reason the engine says itself (`degraded`), or by an input of the output
// that ended early while the run read it, is put in place only where no file stood, and an existing
// file stays byte for byte. A failure is said at once in a message box: which file, the system's
// reason, that an existing file stays, and the inputs that ended early, each by its path. The report
// names the files as `naming` says, for where the engine puts it.
Finished finishOutputReport(EngineContext& ctx, OutputFile& out, FileNaming naming,
                            const std::vector<CutInput>& cuts = {}, bool degraded = false);
// The same, giving the report in a message box, so naming each file by its path.
OutputOutcome finishOutput(EngineContext& ctx, OutputFile& out, const std::vector<CutInput>& cuts = {});
// Finishes an output that never replaces a file, not even a whole one (the patched copy of an
// executable): Written, or KeptExisting where a file stood or appeared under its name.
Finished finishNewFileOnly(EngineContext& ctx, OutputFile& out);

// Whether the files `names` of a set may be written into `folder`: an existing one the user may not
// write is refused, with a message naming it, before the run writes any file of the set (each file
// would otherwise be refused only when its turn came, after the others were written).
bool acceptSetFiles(EngineContext& ctx, const FileItem& folder, const std::vector<std::string>& names);

// What became of the degraded files of a set (the images of an archive, the files of a battle); each
// file of a set is its own output.
struct DegradedFiles {
  int64_t written = 0;            // where no file of their names stood
  std::vector<std::string> kept;  // the paths of the existing files that stayed as they were
  // Their outputs' entries in the run's account, which know where each stands when it is said (its
  // folder moved since); an empty one where the output had none.
  std::vector<RunAccount::Ref> keptEntries;

  void add(OutputOutcome outcome, const std::string& path, const RunAccount::Ref& entry = {});
  // The kept file `i` where it stands now.
  std::string keptPathNow(size_t i) const;
};


// The files of a set as a run writes them (the images of a TGA set, the files of a battle), each its
// own output, finished in batches. A file whose bytes are all written takes what the file it replaces
// is (owner, group, attributes, mode) and waits until its batch is full or the run ends; then one
// flush of each file system carries the whole batch to the disk, each file is looked at and takes its
// name in order (its own finish, without a flush of its own but where a file is written over the old
// one in place: that one flushes its folder and the file it wrote over), and one flush of each folder
// carries the names (platform/io/setflush). A set written over an earlier set
// so pays a few flushes, not one for every file, and a power cut still leaves each file old or new,
// never empty.
//
// A disk that refuses writes never reads as success. The batch is flushed through descriptors opened
// before its first write, so a write the disk refused since then is told, also where another
// program's flush met it first. Where the flush fails, it may have written, and failed to write, what
// any file of the batch needs (its inode, its folder's blocks), and a file's own flush afterwards would
// find nothing left to write and pass: so no file of the batch takes its name, over an earlier file or
// new, the run stops, and the message names the disk's error and says that none of them was written.
// Where the flush of a folder after the names fails, the files that took their names there may be
// lost after a restart: they are not counted either, and the run stops saying so of the batch. A set
// counts as written only the files of batches whose flushes all succeeded.
//
// A batch keeps every other promise that finishing one file at a time kept:
// - Whether a file is whole is decided when it joins the batch, by what its inputs were when its last
//   byte was written: the files read before an input changed are written, the one read while it
//   changed stops the run there, as alone it would have. (An input that is the file under the name is
//   looked at once more by the file's finish, which keeps a file another program saved there.)
// - A waiting file holds its temporary file open and, where it replaces a file, that file (held from
//   its creation, so a file removed and made again under the name is never taken for it): two
//   descriptors over an earlier file, one for a new file. The files of one folder share one
//   descriptor of it. A batch holds at most kBatchFiles files, ends with the file that brings its
//   bytes to kBatchBytes (which may take it past), and holds no more
//   descriptors than the process may still open when the set begins (its limit, RLIMIT_NOFILE, less
//   those it holds) less kSparedDescriptors, left to the application, to the batch's flush and to the
//   finish of a file.
// - Where a file finds the disk or the quota full, or no descriptor left, while it is created or
//   written, the files that wait are finished first (which frees the old files they replace, and
//   their descriptors), and it is tried again before the disk is called full.
// - Where a file reaches a file the batch is to write (one name given twice, or two names that are
//   links to one file), the files that wait take their names first, and the later file replaces the
//   earlier one, as one file at a time did: the set's own file is never said as another program's.
//
// It is also the one place that says how far a set came: wherever the run stops (a file that cannot
// be created or written, a batch the disk refused, an input that ended early or changed, the run's
// zero budget), the files that wait are finished first, and the message says how many of the set's
// files were written, since files of the same names from an earlier run may then stand beside the
// new ones.
//
//   SetFiles set(ctx, names.size());
//   for (each file) {
//     auto out = set.create(folder.child(name), kind, {&in});  // nullptr: the run stopped, said
//     if (!out) return;
//     ... write it ...
//     if (!set.add(std::move(out), degraded ? &cut : nullptr)) return;
//   }
//   if (!set.finish()) return;
//   ... the closing report, with `cut` complete ...
class SetFiles {
 public:
  static constexpr size_t kBatchFiles = 64;
  static constexpr int64_t kBatchBytes = int64_t{16} << 20;
  static constexpr int64_t kSparedDescriptors = 48;

  // A set of `files` files in all. With `stopsAtFailure` false, a file that cannot be written is said
  // and the others are written all the same (the files of a battle, each of use without the others).
  SetFiles(EngineContext& ctx, int64_t files, bool stopsAtFailure = true);
  // The files still waiting are given up: a run that leaves without finish() or stop() writes none of
  // them.
  ~SetFiles();
  SetFiles(const SetFiles&) = delete;
  SetFiles& operator=(const SetFiles&) = delete;

  // Creates the next file of the set from the run's `inputs`, as createOutput does; where it cannot
  // be created, nothing comes back, and the message says why: the engine's own `failure` sentence
  // where it gives one, followed by the file and the reason. The run stops there (see stop), unless
  // the set goes on at a failure, where only that is said. The file is to be written, and handed to
  // add() or dropped, while the set lives.
  std::unique_ptr<OutputFile> create(const FileItem& item, const std::string& kind,
                                     std::initializer_list<const BinaryStream*> inputs = {},
                                     const std::string& failure = {});
  // Takes a file whose bytes are all written. With `degraded` given, the file is degraded (its input
  // ended before the file's description did): it is put in place only where no file of its name
  // stood, and `degraded` counts what became of it once it is finished. Without, it replaces a file of
  // its name, unless its input ended early or changed while the run read it, which is said. False when
  // the run is to stop: a file of the batch finished now could not be written, or its input ended
  // early or changed unforeseen; the message said which and how far the set came, and the files after
  // it in the batch were given up.
  bool add(std::unique_ptr<OutputFile> out, DegradedFiles* degraded = nullptr);
  // Finishes the files that wait, at the end of the run; false as add().
  bool finish();
  // Stops the run before its end, for `why` (a sentence of the engine's own, asked for only once the
  // files that wait are finished, so it may report what became of them), followed by how far the set
  // came. Where finishing the files that wait stops the run at one of them, that is said instead: the
  // run stopped there first.
  void stop(const std::function<std::string()>& why);
  void stop(const std::string& why) {
    stop([&why] { return why; });
  }

 private:
  struct Waiting {
    std::unique_ptr<OutputFile> out;
    DegradedFiles* degraded = nullptr;
  };
  // Flushes, looks at and names the files that wait, in order; false where the run is to stop.
  bool finishBatch();
  // Gives up the files that wait: their temporary files go.
  void release();
  // Whether the batch can take no further file.
  bool full() const;
  // Finishes the files that wait, where a file found the disk full: true where some were finished, so
  // it may try again.
  bool makeRoom();
  // Where an exception ends the run: moves what the set has to say (how far it came, its waiting files,
  // what its files met and left) into its entry in the run's account, which takes no memory, for the
  // exception's words.
  void keepForTheRunsWords() noexcept;
  // Says `text`, with the notes of the files that went on and the temporary files the set left, in one
  // message; nothing where all is empty.
  void say(const std::string& text);

  EngineContext& ctx_;
  int64_t total_;
  int64_t written_ = 0;
  int64_t degradedWritten_ = 0;  // of them, those made from an input that ended early
  bool stopsAtFailure_;
  bool stopped_ = false;
  bool ended_ = false;     // finished, or an exception's words say how far it came
  bool finished_ = false;  // all its files were written
  // The files of the batch being finished that took their names, until the flush of their folders.
  std::vector<std::string> named_;
  // Exceptions under way when the set began: one more at its end means an exception ends the run.
  int uncaught_ = std::uncaught_exceptions();
  // The set's entry in the run's account, with room taken at its beginning for what an exception moves in.
  RunAccount::Ref account_;
  // Whether the set's folder was noted in its entry (at its first file).
  bool described_ = false;
  std::vector<Waiting> batch_;
  int64_t batchBytes_ = 0;
  int64_t batchDescriptors_ = 0;  // what the waiting files hold
  int64_t descriptorRoom_;        // what they may hold
  // What the files that went on met (a file removed meanwhile and written anew, a sidecar that kept
  // its kind), and every temporary file the set could not remove, until the set's one message says
  // them: a box for each would grow with the set.
  std::vector<std::string> notes_;
  std::vector<OutputFile::Leftover> left_;
  // While the files that wait are finished to make room for a file being written, what a stop says
  // waits in `held_` for that file to be given up.
  bool holding_ = false;
  std::string held_;
  // The reasons the words waiting to be said give (of the file the set stopped at, once `held_` gives it;
  // of a sidecar a file's note says was refused): the files left for those reasons, and the later notes,
  // are said with them, not with them again.
  std::vector<FileError> reasonsSaid_;
  // Notes `reason` as said (moving it), unless it is or there is no room left but `roomKept`.
  void noteReasonSaid(FileError&& reason, size_t roomKept) noexcept;
  // The entry in the run's account of the file the set stopped at, held until its words are in `held_`:
  // where memory runs out before, what it left is said by the run's words, and the set counts it.
  RunAccount::Ref stopImage_;
};

// The zeros a run may write in place of the data a cut input lacks: no more in all than the input's
// own length, and 1 MiB at least, so a few damaged header bytes that promise gigabytes never fill a
// disk.
class ZeroBudget {
 public:
  static constexpr int64_t kFloor = int64_t{1} << 20;
  explicit ZeroBudget(int64_t inputLength) : left_(inputLength > kFloor ? inputLength : kFloor) {}
  // Takes `zeros` from what is left; false, taking nothing, when they do not fit.
  bool take(int64_t zeros) {
    if (zeros > left_) return false;
    if (zeros > 0) left_ -= zeros;
    return true;
  }
  int64_t left() const { return left_; }

 private:
  int64_t left_;
};
// The message of a run stopped by its zero budget, naming the input by its path.
std::string zeroBudgetMessage(const FileItem& input);

}  // namespace wendrake
