// The run's account: every name an output gave a file in its folder that still stands, every result
// that took its name during the run, and what a set had to say, until a message has said it.
//
// It takes no memory on a way out. An output opens its entry before it gives its first name (a set
// when it begins), and each way out (an early stop, a failure, an exception with memory refused) only
// marks in that entry what a name now holds, or moves words made before into it: nothing there can
// fail. An entry holds its folder open, so its words name each file where its folder stands when they
// are made, also where the folder was moved during the run. The run's next message ends with what the
// account holds that is due (OwnedDialogs::message), and the run's end says it (ui::runHandler), with
// the results that took their names in that run where an exception ended it. A step that reads the
// account (Reading) changes nothing until its words are shown and it says so: where memory is refused
// while they are made or shown, all of it waits for the next message.
//
//   RunAccount::Ref account = RunAccount::open();            // may throw: nothing is made yet
//   account.describe(folder, folderPath, name);
//   account.leave(".wendrake-abcdef", EROFS, Holds::Result, RunAccount::Of::Target, ...);  // never throws
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/readablefile.h"

namespace wendrake {

// A name an output gave a file in its folder (its temporary file, a name that file took, a second link
// to it, a second temporary file) that still stands where the output ended: one that could not be
// removed (`why` says why), or one the run kept on purpose where it stopped before it could hand it over
// (an exception): where it stands, and what it holds. (OutputFile::Leftover.)
struct LeftFile {
  enum class Holds {
    Result,           // the whole result, on the disk (flushed), which did not take its name
    DegradedResult,   // the result of an input that ended early or changed, which did not take its name
    // The result, all written to it, which did not take its name, but whose flush the disk refused:
    // it may not hold the result whole.
    UnflushedResult,
    Unfinished,       // a result the run gave up before all its bytes reached the file
    CopyOfResult,     // a copy of the result, which took its name
    OldFile,          // the file that stood under the name, which the exchange with the result brought out
    SecondName,       // a second name (a hard link) of the file `of` names
    // Kept on purpose (`why` says none):
    ResultOverPart,        // the only whole result of a copy over the file in place that had begun to change it
    ResultOverLengthened,  // the same, where the copy had only lengthened the file and could not cut it back
    TakenFromName,         // what an exchange brought out from under the name, before the run could look at it
    // Named by a Result's own words (resultKeptAt, theirsKeptAt), said so only where those words are lost:
    ResultBeside,     // the whole result, beside the file written over in place, which may not hold it whole
    ResultBesideAnother,  // the whole result, beside another file put under the name during the copy in place
    // The whole result, beside a file the copy in place lengthened with zeros and could not cut back
    // before its first byte (`mark`, where a mark kept it so): it holds its old bytes followed by zeros.
    ResultBesideLengthened,
    // No file: the sidecar ("._" and the name `of`) did not take the output's new kind, and keeps the old
    // one (`mark`: the protection that kept it so). Named by the Result's sidecar words.
    SidecarKind,
    Theirs,           // a file that stood under the name during the run, taken from there
  };
  std::string path;
  FileError why;
  Holds holds = Holds::Result;
  // The file whose result or old file it holds (the output's, or its sidecar's); for a second name,
  // the name whose file it also names.
  std::string of;
  // Where the output's folder was moved during the run to where no path the run can tell reaches
  // (removed, say): the folder's path when the run began (`path` is the file's path there).
  std::string startedIn;
  // The mark that kept the file `of` as the run left it (ResultBesideLengthened), or the protection that
  // kept a sidecar's old kind (SidecarKind), where one did.
  FileProblem mark = FileProblem::None;
  // Whether the file under the name `of` is no longer as it was: written over in place in part or
  // lengthened, or the result exchanged for it.
  bool fileChanged() const {
    return holds == Holds::ResultOverPart || holds == Holds::ResultOverLengthened || holds == Holds::TakenFromName ||
           holds == Holds::ResultBeside || holds == Holds::ResultBesideLengthened;
  }
  bool operator==(const LeftFile&) const = default;
};

// A result that took its name, as the words of an exception that ended its run say it: where it stands,
// whether its folder was flushed after it (so that the name is on the disk), and whether a file stood
// under the name before.
struct PlacedFile {
  std::string target;
  bool nameFlushed = true;
  bool overFile = false;
};

class RunAccount {
 public:
  struct Entry;
  using HoldsCode = LeftFile::Holds;

  // The path of the folder open as `folderFd`, which was `startedAt` when the output began: that path,
  // or, where the folder was moved since, the path its descriptor reaches now; empty where no path the
  // run can tell reaches it.
  static std::string folderNow(int folderFd, const std::string& startedAt);
  // The file `name` in that folder, where it stands now (by the path it had, where none reaches it).
  static std::string pathIn(int folderFd, const std::string& startedAt, const std::string& name);
  // A refusal of a name in the folder `folder` (a new temporary file, a rename, a removal; `error`), as
  // the words say it: a folder marked immutable or append-only (looked at through `folderFd`) as marked,
  // one that refuses otherwise as not writable; a folder out of sight (empty) is not named.
  static FileError refusal(int folderFd, const std::string& folder, int error);
  // A left name in the folder open as `folderFd` (`startedAt` when the output began), as it is said:
  // where it stands now, or with the path it had where the folder went out of sight; `of` is the name of
  // the file it is about, in the same folder.
  static LeftFile leftFile(int folderFd, const std::string& startedAt, const std::string& name, int error,
                           LeftFile::Holds holds, const std::string& of);

  // While an output's finish runs: an output begun then is its sidecar, whose file goes with the other's.
  class FinishUnderWay {
   public:
    FinishUnderWay() noexcept;
    ~FinishUnderWay();
    FinishUnderWay(const FinishUnderWay&) = delete;
    FinishUnderWay& operator=(const FinishUnderWay&) = delete;
  };
  // Whose file a left name holds the result of, or names a second time.
  enum class Of {
    Target,     // the output's own file
    Sidecar,    // the output's sidecar ("._" and its name), whose own finish ran inside the output's
    Temporary,  // another temporary name in the folder (a second name of it)
  };
  // Where a name stands in the run's words: the output's finish still owns it (it goes into its Result);
  // the Result names it, and whoever holds that Result says it; or the run's next message is to say it.
  enum class State { Owned, Owed, Due };

  // A hold on one entry. Copying, moving and letting go take no memory and never throw. Where the last
  // hold goes while an exception unwinds the stack, what the entry still owes becomes due: the run's
  // words say it; where it goes otherwise, what it owed was said by whoever held it.
  class Ref {
   public:
    Ref() noexcept = default;
    Ref(const Ref& other) noexcept;
    Ref(Ref&& other) noexcept : entry_(other.entry_) { other.entry_ = nullptr; }
    Ref& operator=(const Ref& other) noexcept;
    Ref& operator=(Ref&& other) noexcept;
    ~Ref();
    explicit operator bool() const noexcept { return entry_ != nullptr; }
    bool operator==(const Ref& other) const noexcept { return entry_ == other.entry_; }

    // The output the entry speaks for: its folder (held open until its words are made), the folder's
    // path when the output began, and the output's name in it. May throw (before any name is given).
    void describe(std::shared_ptr<const int> folder, const std::string& folderPath, const std::string& name);
    // Notes a name the output gave in its folder that still stands (`error`: why it could not be
    // removed; 0 for a name kept on purpose), what it holds and whose file it is about (`ofName`: for
    // Of::Temporary, that temporary name), and the mark that kept that file as the run left it. False
    // where the entry has no room left for it (never, for the names one output can give).
    bool leave(const char* name, int error, HoldsCode holds, Of of, const char* ofName, State state,
               FileProblem mark = FileProblem::None) const noexcept;
    // Whether the entry holds the name.
    bool holdsName(const char* name) const noexcept;
    // The names the output's finish owns, or all that are not said yet.
    size_t names(State state) const noexcept;
    // The finish ended: what it owns is named by its Result from now on, or, ended by an exception,
    // due to the run's words.
    void finishEnded(bool byException) const noexcept;
    // The result took its name: a temporary file the finish left holds a copy of it, no result that was
    // not put in place.
    void resultPlaced() const noexcept;
    // The names the finish owns, as its Result names them (those its Result names by a field of its own,
    // the whole result kept beside the file and the file taken from under the name, aside).
    std::vector<LeftFile> leftovers() const;
    // What the Result names was said (its message was shown, or another holder's words say it now).
    void said() const noexcept;
    // What the Result names is due to the run's words: its message will not be shown (an exception).
    void due() const noexcept;
    // A sidecar's entry, whose finish ran inside this output's: its names become this output's, owed
    // with its Result.
    void adopt(const Ref& sidecar) const noexcept;

    // The result took its name (or is the file under the name, written over in place): where an exception
    // ends the run after it, the run's words say so. `nameFlushed`: its folder was flushed after it;
    // `overFile`: a file stood under the name before.
    void tookName(bool nameFlushed, bool overFile) const noexcept;
    bool tookName() const noexcept;
    // An output whose taking of its name is said by another's words (a set counts its files; a sidecar
    // goes with its file).
    void quiet() const noexcept;
    // Whether a name it left holds what the file under the name lacks (a copy in place that changed the
    // file, an exchange not looked at).
    bool changedFile() const noexcept;
    // The output's file where its folder stands now (its path when it began, where that is unknown).
    std::string pathNow() const;
    // The same, only where its folder was moved since the output began; empty otherwise.
    std::string pathIfMoved() const;

    // A set's entry. Room for the words an exception may move into it, taken when the set begins.
    void beginSet(int64_t total, size_t batchFiles);
    // How far the set came, its waiting files, and the words it had made but not said: moved in where an
    // exception ends the run (taking no memory, with the room taken at its beginning).
    // (`degradedWritten`: of those written, the files made from an input that ended early.)
    void keepSet(int64_t written, int64_t degradedWritten, bool stopped, bool finished) const noexcept;
    // A set that ended as it should, all its files handled (`written` of them written): where an exception
    // ends the run after it, its words say how far the set came, as they say a result that took its name.
    void setEnded(int64_t written, int64_t degradedWritten) const noexcept;
    void keepImage(const Ref& image) const noexcept;
    // Words made before, moved in and due to the run's words (nothing is moved where it holds none), with
    // the reasons they gave (`reasons`), which the files left for them are not given again.
    void keepWords(std::string& lead, std::vector<std::string>& sentences,
                   std::vector<FileError>& reasons) const noexcept;
    // Left files named by the words of their Results, moved in and due.
    void keepLeftovers(std::vector<LeftFile>& left) const noexcept;

   private:
    friend class RunAccount;
    explicit Ref(Entry* entry) noexcept;
    Entry* entry_ = nullptr;
  };

  // A new entry, from those the account keeps ready (memory is taken only where none is).
  static Ref open();

  // A run under way (ui::runHandler): the results that take their names in it are said with the words
  // of an exception that ends it. Runs nest; an entry belongs to the innermost.
  class Run {
   public:
    Run() noexcept;
    // A run that ended as it should forgets its results; one an exception ended, whose words could not be
    // shown, leaves them due to the next message.
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    uint64_t id() const noexcept { return id_; }
    void failed() noexcept { failed_ = true; }
    void said() noexcept { said_ = true; }

   private:
    uint64_t id_;
    uint64_t outer_;
    bool failed_ = false;
    bool said_ = false;
  };

  // What the account holds that is due, and, for a run an exception ended (`run`), the results that took
  // their names in it. Nothing changes until said().
  class Reading {
   public:
    explicit Reading(uint64_t run = 0);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    // The words; empty where nothing is due. May throw (memory refused): the account is as it was.
    std::string words() const;
    // The same, with left files of the caller's own said among them, one sentence for each reason; a
    // reason the caller's own words gave before them (`saidBefore`) is not given again.
    std::string words(const std::vector<LeftFile>& andNames, const std::vector<FileError>& saidBefore = {}) const;
    bool empty() const noexcept { return entries_.empty(); }
    // The words were shown: what they said leaves the account.
    void said() noexcept;

   private:
    uint64_t run_;
    std::vector<Entry*> entries_;
  };

  // Whether the account holds anything due, and how many entries it keeps (for tests).
  static bool anythingDue() noexcept;
  static size_t kept() noexcept;
  // Forgets everything due, unsaid (a test's start).
  static void forget() noexcept;
};

}  // namespace wendrake
