// One output file of a run, from its creation to its place under the chosen name.
//
// It is written to a temporary file beside its target and put in place by one of two calls:
// replace() (a new file, or one that takes an existing file's place) or neverReplace() (only where
// no file stands under the name). Left unfinished, it is given up and the temporary file goes. The
// temporary file is created, finished and given up through a descriptor of its folder, so a folder
// moved during the run takes it along and never gets half a result under the name.
//
// It knows the inputs its result is made from: where one of them ended before the length it had
// when it was opened, or changed while it was read (another program cut, grew, rewrote or replaced
// it), replace() acts as neverReplace(), so a degraded result never takes the place of a file, and
// an output that takes its own input's place never goes over a file another program saved there.
//
// A file that is replaced keeps what it was: its permissions, owner and group, ACL and extended
// attributes. Where a rename cannot keep them (another user's file, which the user may write but not
// own; a folder with the sticky bit), the complete result is written over the file in place instead.
//
//   FileError why;
//   auto out = OutputFile::create(path, "BGMp", "CCMv", &why);   // nullptr: why says so
//   out->addInput(*in);
//   ... write through the stream ...
//   OutputFile::Result r = out->replace();                       // r.outcome, r.error, r.kept
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"
#include "platform/io/readablefile.h"
#include "platform/io/runaccount.h"

namespace wendrake {

enum class OutputOutcome {
  Written,       // the result is in place under the name
  KeptExisting,  // a file stood under the name (or appeared there during the run) and stays as it was
  Failed,        // nothing was put in place; an existing file stays as it was
};

class OutputFile : public BinaryStream {
 public:
  // Why a file under the name was kept.
  enum class Kept {
    None,
    Degraded,   // the result is degraded and a file stood under the name
    Appeared,   // no file stood when the output was created; another program put one there since
    Replaced,   // another program put another file in the place of the one that stood
    Protected,  // the file that stood was protected during the run (Result::protection says how)
    Rewritten,  // another program wrote to the file that stood while the finish put the result in place
    Unsettled,  // its permissions, owner or attributes kept changing while the finish took them
  };
  // An input that ended early or changed while the run read it.
  struct InputNote {
    std::string path;
    InputChange change = InputChange::None;
  };
  // A name the output gave a file in its folder that still stands where the output ended (see LeftFile).
  using Leftover = LeftFile;
  struct Result {
    // The paths of every file the output leaves beside the name, its sidecar's included.
    std::vector<std::string> filesLeft() const;

    OutputOutcome outcome = OutputOutcome::Failed;
    FileError error;                 // why it failed
    // Whether a file stands under the name at the end (a failure keeps the one that stood, or there
    // is none: removed during the run, or never there).
    bool fileStands = false;
    Kept kept = Kept::None;          // why a file under the name was kept (KeptExisting)
    // How the file was protected: during the run (Kept::Protected), or, where it was written over in
    // place (Written), while the copy ran, too late to keep it.
    FileProblem protection = FileProblem::None;
    std::vector<InputNote> inputs;   // the inputs that ended early or changed, in their order
    // The way a replacement went: written over the existing file in place, where a rename could not
    // keep what the file was (its owner, group, ACL or extended attributes); renamed over it otherwise.
    bool inPlace = false;
    // The file that stood under the name was removed during the run: the result took the name as a
    // new file would (Written), or nothing stands there (Failed).
    bool stoodRemoved = false;
    // Where the complete result stays: writing it over the file in place failed part way (Failed),
    // another program put a new file under the name while it was written there (KeptExisting,
    // Kept::Replaced) or wrote to the file meanwhile (Kept::Rewritten), so the file does not hold it;
    // the file was protected while the copy ran (Written, `protection`), or after the copy had
    // lengthened it for room (KeptExisting, Kept::Protected, `lengthened`).
    std::string resultKeptAt;
    // Written over in place and then written to by another program (Kept::Rewritten): its write was
    // seen only after the copy's last call, so it came over the whole result, rather than stop the copy
    // part way.
    bool rewrittenAfterCopy = false;
    // Written over in place, the file could not be cut to the result's length: it holds the whole
    // result, followed by the old file's last bytes (Failed).
    bool cutFailed = false;
    // Written over in place, the copy had lengthened the file with zeros to take room for the result
    // (a file system that takes room no other way) and stopped before its first byte, and the length
    // could not be given back: the file holds its old bytes followed by zeros, or what another program
    // wrote over them (`resultKeptAt` names the whole result).
    bool lengthened = false;
    // Of such a file, rewritten by another program (Kept::Rewritten): the rewrite kept the file's
    // length and its time, so only its bytes told it, and the copy's zeros still follow it: it came
    // right before the lengthening (or right after it, within the old length), and the file holds
    // that program's bytes followed by the zeros.
    bool rewrittenBeforeLengthening = false;
    // Of such a file otherwise, the rewrite came right around the lengthening, and no look can tell
    // whether before or after it (its length was not what the lengthening leaves, or only its bytes told
    // it): the file holds that program's bytes, with its old bytes and the zeros where they did not reach.
    bool rewrittenAroundLengthening = false;
    // Where the file another program put under the name stays: it was exchanged for the result in
    // the very moment it came, and could not be put back (`theirsError` says why), or another program
    // saved a later file under the name while it was put back (`theirsSavedAgain`): that later file
    // stands under the name, and this earlier one beside it; where that program saved again before each
    // of the three tries to put its file back (`theirsIsLatest`), the file beside the name is its latest
    // save, and an earlier one stands under the name.
    std::string theirsKeptAt;
    FileError theirsError;
    bool theirsSavedAgain = false;
    bool theirsIsLatest = false;
    // The result was exchanged with the file under the name, but the run could not look at what came
    // out (`theirsError` says why) nor undo the exchange after a look: it cannot tell whether the
    // exchange stands. The name may hold the result, and `theirsKeptAt` the file that stood there
    // (Failed: a look that fails says no).
    bool exchangeUnknown = false;
    // The exchange was undone, but the run could not look at what the undo brought out (`theirsError`
    // says why): `theirsKeptAt` holds the run's own result, or a file another program saved under the
    // name at that very moment.
    bool undoUnlooked = false;
    // Every name the output gave a file in its folder that still stands at its end because it could
    // not be removed (its folder made read-only, its disk gone read-only), with what each holds; those
    // of its sidecar's own finish among them. With `resultKeptAt` and `theirsKeptAt`, and those of
    // `sidecarResult`, they are every file the output leaves beside the name (see filesLeft).
    std::vector<Leftover> leftovers;
    // The sidecar ("._name") beside the output, where its own finish, run inside this one to give it
    // the new kind, did not simply put it in place: what became of it (its names left are in
    // `leftovers`).
    std::string sidecar;
    std::shared_ptr<const Result> sidecarResult;
    // The result took its name, but its folder could not be flushed (the system's reason): the name
    // may not have reached the disk. `nameUnflushedFileSystem`: the folder could not be flushed by
    // itself (a folder the user may not list, or a file system that flushes no folder), and the flush
    // of its whole file system, tried instead, failed. `nameUnflushedOverFile`: a file stood under the
    // name when the output was created, which a restart may bring back.
    FileError nameUnflushed;
    bool nameUnflushedFileSystem = false;
    bool nameUnflushedOverFile = false;
    // The folder was moved during the run while the result was copied (over the file in place, or into a
    // new file): where the file under the name stands now (`targetNow`), or, where no path the run can
    // tell reaches the folder any more, `folderGone`.
    std::string targetNow;
    bool folderGone = false;
    // The output's entry in the run's account: what the Result names stays owed to it until said, and
    // becomes due to the run's words where the last hold on it goes while an exception unwinds the stack.
    RunAccount::Ref account;
  };

  // Refuses (nullptr, with `error` where given) a name that is a folder, a pipe or device, a link
  // to nothing, an existing file the user may not write, a name longer than the file system allows,
  // and a folder in which no file can be created (`error.path` names the folder). A name that is a
  // link writes the file the link names (through a temporary file beside that file); the link stays.
  // Where both codes are empty a file that is replaced hands on its own Mac type and creator.
  static std::unique_ptr<OutputFile> create(const std::string& path, const std::string& macType,
                                            const std::string& macCreator, FileError* error = nullptr);
  ~OutputFile() override;

  // The file the output goes to (the file a link names, for a link).
  const std::string& targetPath() const { return target_; }
  // The Mac creator the file is to carry instead of its kind's.
  void useMacCreator(const std::string& creator) { macCreator_ = creator; }
  // Whether a file stood under the name when the output was created.
  bool fileStood() const { return stood_; }
  // An input the result is made from; it may be closed before the finish.
  void addInput(const BinaryStream& input) { addInput(input.inputState()); }
  void addInput(std::shared_ptr<const InputState> input);
  // One file of a set whose writer flushes its file system after this output's last byte is written
  // and its folder once the batch took its names (BatchFlush): the finish flushes neither the result
  // nor the folder, new file or replacement, but where it does not take the name as a set's file would:
  // a replacement whose old file was removed meanwhile is copied into a new file, which its finish
  // flushes, as one file alone; one written over the old file in place flushes the folder once its
  // temporary file took the name that says it holds the only whole result, and the file it wrote
  // over. Alone, an output flushes its temporary file before it takes the name, and its folder after.
  // Its taking of the name is the set's to count (the words of an exception that ends the run count the
  // set's files, and name only those not sure to be on the disk).
  void flushedWithSet() {
    flushedWithSet_ = true;
    account_.quiet();
  }
  // Gives the temporary file, before the batch's flush carries it to the disk, what its finish would
  // give it: where it is to replace the file that stood (`replaces`), that file's owner, group,
  // attributes and mode; else its Mac kind alone. So the one flush carries them with the bytes, and
  // a power cut never leaves a replacement with the temporary file's mode. The finish takes them
  // again only where the old file's changed since.
  void becomeWhatItReplaces(bool replaces);
  // Looks at the inputs now, once the last byte is written, and judges the result by this look at its
  // finish: a file of a set waits for its batch, and a change after its last byte did not reach its
  // bytes. An input that is the file under the name stays an input to the last call all the same.
  // True where an input ended early or changed already.
  bool settleInputs();
  // Where a write finds the disk or the quota full, `makeRoom` is asked to free some (a set finishes
  // the files that wait, and so frees the old files they replace); true where it did, and the write
  // is tried again. It must outlive the writes.
  void whenFull(std::function<bool()> makeRoom) { makeRoom_ = std::move(makeRoom); }
  // Whether this output and `other` reach one file: one target, or two names of one file that stood
  // (links to it), each held since its creation.
  bool reachesFileOf(const OutputFile& other) const;
  // Where the temporary file stands while the output is not finished; empty after.
  std::string temporaryPath() const { return tempName_.empty() ? std::string() : tempPath(); }

  // Puts the result in place, replacing the file that stood under the name; where an input ended
  // early or changed, as neverReplace(). The finish looks last: the result reaches the disk first
  // (with what the old file was), then the inputs and the file under the name are looked at, and the
  // result is exchanged with the file at once, in one step where the file system offers it. What came
  // out is then looked at: where it is not the file the last look saw (another file, rewritten,
  // protected), the exchange is undone and that file stays. It keeps the file (KeptExisting) where
  // another program put another file under the name, wrote to it or protected it during the run; a
  // file that appeared where none stood is never replaced, and where the file that stood was
  // removed, the result takes the name as a new file.
  Result replace();
  // Puts the result in place only where no file stood under the name when the output was created,
  // by a rename that cannot replace a file that appeared there since.
  Result neverReplace();
  // Gives the output up: the temporary file goes, nothing changes under the name. Where it cannot go,
  // a finish says so in its Result (`leftovers`); outside a finish, the run's account holds it for the
  // run's next message.
  void giveUp();
  void close() override { giveUp(); }
  // Called after each piece of a copy of the result over the file in place, or into a new file (a window
  // repaints there while the copy of a big file runs). It must outlive the finish.
  void whileCopying(std::function<void()> step) { copyStep_ = std::move(step); }
  // What a set's batch flush, which carries this file to the disk with the others, gave: where the disk
  // refused it, the temporary file may not hold the result whole, and is never said to.
  void flushedInBatch(bool ok) { flushed_ = ok ? Flushed::Yes : Flushed::Refused; }
  // The result is made from an input that ended early or changed: where its temporary file stays, it is
  // never said to hold the whole result (a set's degraded file, before its finish knows it).
  void markDegraded() { degraded_ = true; }

  // The output's entry in the run's account: the names it gave that still stand, and whether its result
  // took its name.
  const RunAccount::Ref& account() const { return account_; }

 protected:
  bool roomMade() override { return makeRoom_ && makeRoom_(); }

 private:
  // A set's batch flushes through the temporary file's descriptor and the folder's.
  friend class BatchFlush;

  OutputFile(int fd, std::shared_ptr<const int> folder, std::string tempName, std::string target);
  Result finish(bool mayReplace);
  // The finish's steps, up to the Result: where one ends by an exception, finish() hands on what the
  // names it could not remove.
  Result finishing(bool degraded, std::vector<InputNote>& notes);
  // Flushes the result, looks at the inputs and at what stands under the name, and gives it the name.
  Result commit(bool degraded, std::vector<InputNote>& notes);
  // Whether anything stands under the name now (a dangling link counts).
  bool nameStands() const;
  // Whether a folder stands under the name now.
  bool folderAtName() const;
  // The inputs that ended early or changed.
  std::vector<InputNote> inputNotes(bool compareBytes) const;
  // Whether the file that stood is one of the inputs (a file converted in its own place).
  bool stoodIsInput() const;
  bool folderMoved() const;
  Result failed(int error);
  Result failed(FileError error);
  // Gives the output up; the file under the name stays, said as `why` (a folder there as a failure).
  Result keep(Kept why);
  Result keepProtected(FileProblem how);
  // What the file that stood shows now (`now`, `marks`: its chattr marks; `bytesDiffer`: see
  // ownBytesDiffer) beside what the last look saw of it: nothing, or why it stays. A change of its
  // bytes is an input change where it is an input (added to `notes`).
  std::optional<Result> movedSinceLook(const FileStamp& looked, const FileStamp& now, FileProblem marks,
                                       bool bytesDiffer, std::vector<InputNote>& notes) const;
  // Whether the file that stood, where it is an input whose bytes were noted (a file of whole-second
  // times written just before the run), holds other bytes now; where the copy in place lengthened it
  // for room to `lengthened` bytes, other bytes than those followed by the copy's zeros.
  bool ownBytesDiffer(std::optional<int64_t> lengthened = std::nullopt) const;
  // The file that stood, written to by another program (`before` and `now` its stamps): kept, and
  // where it is an input, said as an input change in `notes`.
  Result rewrittenResult(const FileStamp& before, const FileStamp& now, std::vector<InputNote>& notes) const;
  // Where the file that stood is an input, notes its rewrite as an input change in `notes`; false where
  // it is none.
  bool noteInputRewritten(const FileStamp& before, const FileStamp& now, std::vector<InputNote>& notes) const;
  // Where a rename or exchange onto the name was refused (`error`): the file under the name gone, or
  // protected meanwhile, or the folder that refuses.
  Result namingRefused(int error);
  // The plain rename over the file, where the file system offers no exchange.
  Result renameOver();
  // The result in place under the name: the temporary name and the descriptor go, the folder is
  // flushed, and the sidecar takes the kind.
  Result placed(Result r);
  // Makes the temporary file what the file that stood is: owner and group, then its extended
  // attributes exactly (its ACL among them: none where it has none), then the Mac kind, then its
  // mode. False where the system does not let the user give it all: the result must then be written
  // over the file in place. The one place where the way of a replacement is decided.
  bool becomeReplacement();
  // Flushes the folder after the result took its name; where it cannot be, `r` says so.
  void noteFolderFlush(Result& r);
  Result renameNew(Result r);
  Result renameNew() { return renameNew(Result{}); }
  // Exchanges the result with the file under the name, looks at what came out and undoes the
  // exchange where it is not what the last look saw; a plain rename where the file system offers
  // no exchange.
  Result exchange(const FileStamp& looked, std::vector<InputNote>& notes);
  Result writeInPlace(const FileStamp& looked, std::vector<InputNote>& notes);
  // The result under the name as a new file, where the file that stood was removed during the run.
  Result asNewFile();
  // Gives the sidecar beside the name, where there is one, the output's kind, and notes in `r` what
  // its finish met (the names it left join this output's own). Where it did not take the kind, the run's
  // account notes that, and why.
  void stampSidecar(Result& r);
  // Where an exception ends the finish after the result took its name (or began to be written over the
  // file in place) and before the sidecar beside it, still as it was, was given the new kind: notes that it
  // keeps the kind it had. Takes no memory.
  void noteSidecarUnstamped() noexcept;
  // The sidecar's name of the name `of`, made without taking memory.
  struct SidecarName {
    explicit SidecarName(const std::string& of) noexcept;
    char name[NAME_MAX + 3];
  };
  // Accounts for the name `name` in the folder, which could not be removed (`error`; 0 for a name kept
  // on purpose), in the run's account: within a finish it goes into the Result, outside one it is due to
  // the run's next message. It takes no memory and never throws.
  void leave(const std::string& name, int error, Leftover::Holds holds, RunAccount::Of of = RunAccount::Of::Target,
             const std::string& ofName = {}, FileProblem mark = FileProblem::None) noexcept;
  // The result took its name: noted in the run's account, for the words of an exception that ends the run.
  void markPlaced() noexcept;
  // The names the finish left, as its Result names them.
  std::vector<Leftover> finishLeftovers() const;
  // Where the folder was moved during a copy of the result: where the file under the name stands now.
  void noteFolderNow(Result& r) const;
  // What the temporary file holds where it stays: the whole result only where the engine wrote it all
  // and it reached the disk (flushed, or flushed now, where it was not yet: `descriptor` still open);
  // the result that may not be whole where the disk refused that flush; an unfinished one otherwise.
  Leftover::Holds temporaryHolds();
  // The folder's path now: the path it had when the output was created, or, where it was moved during
  // the run, the path its descriptor reaches now; empty where no path the run can tell reaches it.
  std::string folderPath() const;
  // Where the temporary file stands: as created, and now (for the words).
  std::string tempPath() const;
  std::string tempPathNow() const;
  // Gives the temporary file a name that starts with `prefix`, so that a run killed at any moment
  // leaves a file whose name says what it holds. Where it cannot take one (a full disk whose folder
  // cannot grow, a folder made read-only, no free name), it keeps its own and says why: the step the
  // new name was to announce must then not happen.
  std::optional<FileError> nameTemporary(const char* prefix);
  // A refusal of a name in the output's folder (a new temporary file, a rename), as the message says it.
  FileError refusedBy(int error) const;
  // A path that reaches the file that stood, whatever its name names now.
  std::string stoodPath() const;

  // The folder's descriptor, shared by the outputs of one folder that are open at once (a batch of a
  // set holds one, not one per file).
  std::shared_ptr<const int> folderHeld_;
  int folderFd_ = -1;
  // The file that stood under the name when the output was created, held from then to the finish:
  // while it is held, no other file can get its number, so a file removed and created again under
  // the name is never taken for it.
  int stoodFd_ = -1;
  std::string folder_;
  std::string name_;      // the target's name in its folder
  std::string tempName_;  // the temporary file's name in the folder; empty once it is gone
  std::string target_;
  std::string macType_;
  std::string macCreator_;
  // Whether the output was given a kind of its own (else it keeps the one of the file it replaces, and
  // there is no new kind for a sidecar to take).
  bool kindGiven_ = false;
  // How far the finish came with the sidecar: not yet at it, rewriting it (as it stood before), done.
  enum class SidecarStep { NotYet, Stamping, Done };
  SidecarStep sidecarStep_ = SidecarStep::NotYet;
  FileStamp sidecarBefore_;
  bool stood_ = false;
  bool flushedWithSet_ = false;
  // What becomeWhatItReplaces did: nothing yet; the Mac kind alone; or the old file's attributes,
  // with whether the system let it take them all (else the result is written over the file in place).
  enum class Prepared { No, KindOnly, Replacement, InPlace };
  Prepared prepared_ = Prepared::No;
  // What settleInputs saw of each input, in the order of inputs_.
  std::optional<std::vector<InputChange>> settled_;
  std::function<bool()> makeRoom_;
  std::function<void()> copyStep_;
  // The output's entry in the run's account, opened before its first name was given. Within a finish,
  // the names that could not be removed wait there for its Result; where the finish ends by an exception,
  // they are due to the run's words.
  RunAccount::Ref account_;
  bool finishing_ = false;
  // Whether the engine wrote all of the result (its finish began, or it joined a set's batch).
  bool complete_ = false;
  // Whether the result is degraded (see markDegraded).
  bool degraded_ = false;
  // Whether the result reached the disk: flushed by the finish or by its set's batch, or refused there.
  enum class Flushed { Not, Yes, Refused };
  Flushed flushed_ = Flushed::Not;
  // What the temporary name holds where that is no longer the result being written (what an exchange
  // brought out, the only whole result of a copy in place that changed the file, a second name), and
  // whether it must stay on every way out (`keep_`): the only whole result, once the copy in place
  // changed the file (its first byte, or the length it gave it for room), and what an exchange brought
  // out from under the name, until the run has looked at it.
  std::optional<Leftover::Holds> holds_;
  bool keep_ = false;
  // The mark the copy in place met before its first byte, which keeps the file it lengthened for room from
  // being cut back: said with what that file holds, on every way out.
  FileProblem lengthenedMark_ = FileProblem::None;
  // Whether the result took its name (or is the file under the name, written over in place), and
  // whether that name is on the disk (its folder flushed after it, or the name unchanged).
  bool placed_ = false;
  bool nameFlushed_ = false;
  FileStamp stoodStamp_;       // the file that stood, when the output was created
  FileStamp attributesStamp_;  // the file that stood, when the temporary file took its attributes
  std::vector<std::shared_ptr<const InputState>> inputs_;
};

}  // namespace wendrake
