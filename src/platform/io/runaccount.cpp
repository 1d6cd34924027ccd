#include "platform/io/runaccount.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/io/filewords.h"

namespace wendrake {

namespace {
// Room for a temporary name (".wendrake-result-" and six letters, the longest) and its end.
constexpr size_t kNameRoom = 32;
// The names one output can leave at once: its temporary file, a second one, a second name, and those its
// sidecar's own finish left (which are as many), with room to spare.
constexpr size_t kNames = 12;
// The finishes under way on this thread.
thread_local int finishing = 0;

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
}  // namespace

std::string RunAccount::folderNow(int folderFd, const std::string& startedAt) {
  struct stat named {}, held {};
  if (folderFd < 0 || fstat(folderFd, &held) != 0) return startedAt;
  if (::stat(startedAt.c_str(), &named) == 0 && sameInode(named, held)) return startedAt;
  char where[PATH_MAX];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(folderFd)).c_str(), where, sizeof where - 1);
  if (n <= 0) return {};
  std::string path(where, static_cast<size_t>(n));
  if (::stat(path.c_str(), &named) == 0 && sameInode(named, held)) return path;
  return {};
}

std::string RunAccount::pathIn(int folderFd, const std::string& startedAt, const std::string& name) {
  const std::string folder = folderNow(folderFd, startedAt);
  return (folder.empty() ? startedAt : folder) + "/" + name;
}

FileError RunAccount::refusal(int folderFd, const std::string& folder, int error) {
  if (error == EACCES || error == EPERM) {
    // A mark refuses even root, who may write any folder: it is said as the mark, as a file's is.
    const FileProblem marks = folderFd >= 0 ? fileMarksAt(folderFd, "").value_or(FileProblem::None) : FileProblem::None;
    if (marks == FileProblem::Immutable) return FileError{FileProblem::FolderImmutable, error, folder};
    if (marks == FileProblem::AppendOnly) return FileError{FileProblem::FolderAppendOnly, error, folder};
    // The file itself may be writable: it is the folder that refuses a name in it.
    return FileError{FileProblem::FolderNotWritable, error, folder};
  }
  // Only a temporary name is drawn again where it is taken, and only so many times.
  if (error == EEXIST) return FileError{FileProblem::NoFreeName, error};
  return fileErrorOf(error);
}

LeftFile RunAccount::leftFile(int folderFd, const std::string& startedAt, const std::string& name, int error,
                              LeftFile::Holds holds, const std::string& of) {
  LeftFile left;
  const std::string folder = folderNow(folderFd, startedAt);
  const std::string where = folder.empty() ? startedAt : folder;
  left.path = where + "/" + name;
  if (folder.empty()) left.startedIn = startedAt;
  if (error != 0) left.why = refusal(folderFd, folder, error);
  left.holds = holds;
  left.of = where + "/" + of;
  return left;
}

RunAccount::FinishUnderWay::FinishUnderWay() noexcept { ++finishing; }

RunAccount::FinishUnderWay::~FinishUnderWay() { --finishing; }

struct RunAccount::Entry {
  struct Name {
    std::array<char, kNameRoom> name{};
    std::array<char, kNameRoom> ofName{};
    int error = 0;
    HoldsCode holds = HoldsCode::Result;
    Of of = Of::Target;
    State state = State::Due;
    FileProblem mark = FileProblem::None;
  };

  // The account's lists: the entries ready to be taken, and those that hold something to say or a
  // result that took its name in a run under way, in the order they came to.
  Entry* nextFree = nullptr;
  Entry* prev = nullptr;
  Entry* next = nullptr;
  bool listed = false;
  // The holds on it: taken and let go without the lock, which only the last one takes.
  std::atomic<int> refs{0};
  // Read by a step whose words are not shown yet: a step within it (the message that shows them) leaves it
  // to that step.
  int reading = 0;

  std::shared_ptr<const int> folder;
  std::string folderPath;
  std::string name;

  std::array<Name, kNames> names{};
  size_t nameCount = 0;

  bool tookName = false;
  bool nameFlushed = true;
  bool overFile = false;
  bool quiet = false;
  uint64_t run = 0;
  bool tookNameDue = false;  // its run ended by an exception whose words could not be shown
  // The run whose exception's words could not be shown, which held back what it owes (0: none): the next
  // message says them after its own, each run's apart.
  uint64_t heldBackBy = 0;

  bool isSet = false;
  int64_t total = 0;
  int64_t written = 0;
  int64_t degradedWritten = 0;
  bool setStopped = false;
  bool setFinished = false;
  std::vector<Entry*> images;  // held
  std::string lead;
  std::vector<std::string> sentences;
  std::vector<FileError> reasonsSaid;  // the reasons the lead and the sentences give
  std::vector<LeftFile> left;
  bool wordsDue = false;

  bool hasDue() const {
    if (wordsDue || tookNameDue) return true;
    for (size_t i = 0; i < nameCount; ++i)
      if (names[i].state == State::Due) return true;
    return false;
  }
};

namespace {
std::mutex lock;
RunAccount::Entry* freeEntries = nullptr;
RunAccount::Entry* firstListed = nullptr;
RunAccount::Entry* lastListed = nullptr;
uint64_t lastRun = 0;
uint64_t currentRun = 0;

using Entry = RunAccount::Entry;
using State = RunAccount::State;
using Of = RunAccount::Of;
using HoldsCode = RunAccount::HoldsCode;

void list(Entry* e) {
  if (e->listed) return;
  e->listed = true;
  e->prev = lastListed;
  e->next = nullptr;
  (lastListed ? lastListed->next : firstListed) = e;
  lastListed = e;
}

void unlist(Entry* e) {
  if (!e->listed) return;
  (e->prev ? e->prev->next : firstListed) = e->next;
  (e->next ? e->next->prev : lastListed) = e->prev;
  e->prev = e->next = nullptr;
  e->listed = false;
}

void release(Entry* e) noexcept;
void lastHoldGone(Entry* e) noexcept;

// Clears what an entry holds, keeping its room, and puts it back among those ready.
void recycle(Entry* e) noexcept {
  e->folder.reset();
  e->folderPath.clear();
  e->name.clear();
  e->nameCount = 0;
  e->tookName = e->tookNameDue = e->quiet = e->overFile = false;
  e->heldBackBy = 0;
  e->nameFlushed = true;
  e->run = 0;
  e->isSet = e->setStopped = e->setFinished = e->wordsDue = false;
  e->total = e->written = e->degradedWritten = 0;
  for (Entry* image : e->images) release(image);
  e->images.clear();
  e->lead.clear();
  e->sentences.clear();
  e->reasonsSaid.clear();
  e->left.clear();
  e->nextFree = freeEntries;
  freeEntries = e;
}

// Whether an entry still has a reason to stay: something due, or a result that took its name in a run
// under way, whose exception would say it.
bool needed(const Entry* e) { return e->hasDue() || (e->tookName && e->run != 0 && !e->quiet); }

// Lists or unlists an entry after a change, and recycles it where nobody holds it and nothing needs it.
void settle(Entry* e) noexcept {
  if (needed(e)) {
    list(e);
    return;
  }
  unlist(e);
  if (e->refs.load() == 0) recycle(e);
}

// Lets go of a hold, with the lock held.
void release(Entry* e) noexcept {
  if (e->refs.fetch_sub(1) == 1) lastHoldGone(e);
}

// What an entry owed when its last hold went: due where an exception unwinds the stack, said otherwise.
// (A reading of the account may have taken a hold again meanwhile: it then keeps the entry.)
void lastHoldGone(Entry* e) noexcept {
  if (e->refs.load() != 0) return;
  const bool unwinding = std::uncaught_exceptions() > 0;
  for (size_t i = 0; i < e->nameCount; ++i)
    if (e->names[i].state != State::Due) e->names[i].state = unwinding ? State::Due : State::Owned;
  // What was owed and said goes.
  size_t kept = 0;
  for (size_t i = 0; i < e->nameCount; ++i)
    if (e->names[i].state == State::Due) e->names[kept++] = e->names[i];
  e->nameCount = kept;
  settle(e);
}

void copyName(std::array<char, kNameRoom>& to, const char* from) {
  to.fill(0);
  if (from) std::strncpy(to.data(), from, kNameRoom - 1);
}

std::string text(const std::array<char, kNameRoom>& name) { return std::string(name.data()); }
}  // namespace

namespace {
// The left file a noted name is, as the words say it now: where its folder stands at this moment.
LeftFile leftFileOf(const Entry& e, const Entry::Name& n) {
  std::string of;
  switch (n.of) {
    case RunAccount::Of::Target:
      of = e.name;
      break;
    case RunAccount::Of::Sidecar:
      of = "._" + e.name;
      break;
    case RunAccount::Of::Temporary:
      of = text(n.ofName);
      break;
  }
  LeftFile left = RunAccount::leftFile(e.folder ? *e.folder : -1, e.folderPath, text(n.name), n.error, n.holds, of);
  left.mark = n.mark;
  return left;
}

std::string pathOf(const Entry& e) { return RunAccount::pathIn(e.folder ? *e.folder : -1, e.folderPath, e.name); }
}  // namespace

// --- Ref ---

RunAccount::Ref::Ref(Entry* entry) noexcept : entry_(entry) {
  if (entry_) entry_->refs.fetch_add(1);
}

RunAccount::Ref::Ref(const Ref& other) noexcept : entry_(other.entry_) {
  if (entry_) entry_->refs.fetch_add(1);
}

RunAccount::Ref& RunAccount::Ref::operator=(const Ref& other) noexcept {
  if (this == &other) return *this;
  Ref copy(other);
  std::swap(entry_, copy.entry_);
  return *this;
}

RunAccount::Ref& RunAccount::Ref::operator=(Ref&& other) noexcept {
  if (this == &other) return *this;
  Ref gone(std::move(*this));
  std::swap(entry_, other.entry_);
  return *this;
}

RunAccount::Ref::~Ref() {
  if (!entry_ || entry_->refs.fetch_sub(1) != 1) return;
  const std::lock_guard<std::mutex> guard(lock);
  lastHoldGone(entry_);
}

RunAccount::Ref RunAccount::open() {
  const std::lock_guard<std::mutex> guard(lock);
  Entry* e = freeEntries;
  if (e) {
    freeEntries = e->nextFree;
    e->nextFree = nullptr;
  } else {
    e = new Entry;
  }
  return Ref(e);
}

void RunAccount::Ref::describe(std::shared_ptr<const int> folder, const std::string& folderPath,
                               const std::string& name) {
  if (!entry_) return;
  entry_->folderPath = folderPath;
  entry_->name = name;
  entry_->folder = std::move(folder);
  // An output begun while another's finish runs is that output's sidecar: its file goes with the other's.
  if (finishing > 0) entry_->quiet = true;
}

bool RunAccount::Ref::leave(const char* name, int error, HoldsCode holds, Of of, const char* ofName, State state,
                            FileProblem mark) const noexcept {
  if (!entry_) return false;
  const std::lock_guard<std::mutex> guard(lock);
  if (entry_->nameCount >= kNames) return false;
  Entry::Name& n = entry_->names[entry_->nameCount++];
  copyName(n.name, name);
  copyName(n.ofName, ofName);
  n.error = error;
  n.holds = holds;
  n.of = of;
  n.state = state;
  n.mark = mark;
  settle(entry_);
  return true;
}

bool RunAccount::Ref::holdsName(const char* name) const noexcept {
  if (!entry_ || !name) return false;
  const std::lock_guard<std::mutex> guard(lock);
  for (size_t i = 0; i < entry_->nameCount; ++i)
    if (std::strncmp(entry_->names[i].name.data(), name, kNameRoom) == 0) return true;
  return false;
}

size_t RunAccount::Ref::names(State state) const noexcept {
  if (!entry_) return 0;
  const std::lock_guard<std::mutex> guard(lock);
  size_t count = 0;
  for (size_t i = 0; i < entry_->nameCount; ++i)
    if (entry_->names[i].state == state) ++count;
  return count;
}

void RunAccount::Ref::finishEnded(bool byException) const noexcept {
  // (Most outputs leave no name: they take no lock.)
  if (!entry_ || entry_->nameCount == 0) return;
  const std::lock_guard<std::mutex> guard(lock);
  for (size_t i = 0; i < entry_->nameCount; ++i)
    if (entry_->names[i].state == State::Owned) entry_->names[i].state = byException ? State::Due : State::Owed;
  settle(entry_);
}

void RunAccount::Ref::resultPlaced() const noexcept {
  // (Most outputs leave no name: they take no lock.)
  if (!entry_ || entry_->nameCount == 0) return;
  const std::lock_guard<std::mutex> guard(lock);
  for (size_t i = 0; i < entry_->nameCount; ++i) {
    Entry::Name& n = entry_->names[i];
    if (n.state == State::Owned && n.of == Of::Target && n.holds == HoldsCode::Result) n.holds = HoldsCode::CopyOfResult;
  }
}

std::vector<LeftFile> RunAccount::Ref::leftovers() const {
  std::vector<LeftFile> left;
  if (!entry_ || entry_->nameCount == 0) return left;
  std::vector<Entry::Name> owned;
  {
    const std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < entry_->nameCount; ++i) {
      const Entry::Name& n = entry_->names[i];
      if (n.state == State::Owned && n.holds != HoldsCode::ResultBeside &&
          n.holds != HoldsCode::ResultBesideAnother && n.holds != HoldsCode::ResultBesideLengthened &&
          n.holds != HoldsCode::Theirs && n.holds != HoldsCode::SidecarKind)
        owned.push_back(n);
    }
  }
  for (const Entry::Name& n : owned) left.push_back(leftFileOf(*entry_, n));
  return left;
}

void RunAccount::Ref::said() const noexcept {
  // (Most outputs leave no name: they take no lock.)
  if (!entry_ || entry_->nameCount == 0) return;
  const std::lock_guard<std::mutex> guard(lock);
  size_t kept = 0;
  for (size_t i = 0; i < entry_->nameCount; ++i)
    if (entry_->names[i].state != State::Owed) entry_->names[kept++] = entry_->names[i];
  entry_->nameCount = kept;
  settle(entry_);
}

void RunAccount::Ref::due() const noexcept {
  // (Most outputs leave no name: they take no lock.)
  if (!entry_ || entry_->nameCount == 0) return;
  const std::lock_guard<std::mutex> guard(lock);
  for (size_t i = 0; i < entry_->nameCount; ++i)
    if (entry_->names[i].state == State::Owed) entry_->names[i].state = State::Due;
  settle(entry_);
}

void RunAccount::Ref::adopt(const Ref& sidecar) const noexcept {
  if (!entry_ || !sidecar.entry_ || sidecar.entry_ == entry_) return;
  const std::lock_guard<std::mutex> guard(lock);
  Entry* child = sidecar.entry_;
  size_t kept = 0;
  for (size_t i = 0; i < child->nameCount; ++i) {
    Entry::Name n = child->names[i];
    // Its names become this output's, about the sidecar (or a temporary name of it): the two share a folder.
    if (n.state == State::Owed && entry_->nameCount < kNames) {
      if (n.of == Of::Target) n.of = Of::Sidecar;
      n.state = State::Owned;
      entry_->names[entry_->nameCount++] = n;
    } else {
      child->names[kept++] = n;
    }
  }
  child->nameCount = kept;
  settle(child);
}

void RunAccount::Ref::tookName(bool nameFlushed, bool overFile) const noexcept {
  if (!entry_) return;
  const std::lock_guard<std::mutex> guard(lock);
  entry_->tookName = true;
  entry_->nameFlushed = nameFlushed;
  entry_->overFile = overFile;
  entry_->run = currentRun;
  settle(entry_);
}

bool RunAccount::Ref::tookName() const noexcept { return entry_ && entry_->tookName; }

void RunAccount::Ref::quiet() const noexcept {
  if (!entry_) return;
  entry_->quiet = true;
  if (!entry_->listed) return;
  const std::lock_guard<std::mutex> guard(lock);
  settle(entry_);
}

bool RunAccount::Ref::changedFile() const noexcept {
  if (!entry_) return false;
  const std::lock_guard<std::mutex> guard(lock);
  for (size_t i = 0; i < entry_->nameCount; ++i) {
    LeftFile left;
    left.holds = entry_->names[i].holds;
    if (entry_->names[i].of == Of::Target && left.fileChanged()) return true;
  }
  return false;
}

std::string RunAccount::Ref::pathNow() const {
  if (!entry_) return {};
  const std::string folder = entry_->folder ? folderNow(*entry_->folder, entry_->folderPath) : entry_->folderPath;
  return (folder.empty() ? entry_->folderPath : folder) + "/" + entry_->name;
}

std::string RunAccount::Ref::pathIfMoved() const {
  if (!entry_ || !entry_->folder) return {};
  const std::string folder = folderNow(*entry_->folder, entry_->folderPath);
  return folder.empty() || folder == entry_->folderPath ? std::string() : folder + "/" + entry_->name;
}

void RunAccount::Ref::beginSet(int64_t total, size_t batchFiles) {
  if (!entry_) return;
  entry_->images.reserve(batchFiles);
  entry_->sentences.reserve(1);
  entry_->isSet = true;
  entry_->total = total;
}

void RunAccount::Ref::keepSet(int64_t written, int64_t degradedWritten, bool stopped, bool finished) const noexcept {
  if (!entry_) return;
  const std::lock_guard<std::mutex> guard(lock);
  entry_->written = written;
  entry_->degradedWritten = degradedWritten;
  entry_->setStopped = stopped;
  entry_->setFinished = finished;
  entry_->wordsDue = true;
  settle(entry_);
}

void RunAccount::Ref::setEnded(int64_t written, int64_t degradedWritten) const noexcept {
  if (!entry_) return;
  const std::lock_guard<std::mutex> guard(lock);
  entry_->written = written;
  entry_->degradedWritten = degradedWritten;
  entry_->setFinished = true;
  entry_->tookName = true;
  entry_->run = currentRun;
  settle(entry_);
}

void RunAccount::Ref::keepImage(const Ref& image) const noexcept {
  if (!entry_ || !image.entry_) return;
  const std::lock_guard<std::mutex> guard(lock);
  if (entry_->images.size() >= entry_->images.capacity()) return;
  // (An image kept twice is counted once.)
  for (const Entry* kept : entry_->images)
    if (kept == image.entry_) return;
  image.entry_->refs.fetch_add(1);
  entry_->images.push_back(image.entry_);
}

void RunAccount::Ref::keepWords(std::string& lead, std::vector<std::string>& sentences,
                                std::vector<FileError>& reasons) const noexcept {
  if (!entry_) return;
  const std::lock_guard<std::mutex> guard(lock);
  if (!lead.empty()) std::swap(entry_->lead, lead);
  if (!sentences.empty()) std::swap(entry_->sentences, sentences);
  if (!reasons.empty()) std::swap(entry_->reasonsSaid, reasons);
  entry_->wordsDue = entry_->wordsDue || !entry_->lead.empty() || !entry_->sentences.empty();
  settle(entry_);
}

void RunAccount::Ref::keepLeftovers(std::vector<LeftFile>& left) const noexcept {
  if (!entry_ || left.empty()) return;
  const std::lock_guard<std::mutex> guard(lock);
  std::swap(entry_->left, left);
  entry_->wordsDue = true;
  settle(entry_);
}

// --- Run ---

RunAccount::Run::Run() noexcept {
  const std::lock_guard<std::mutex> guard(lock);
  id_ = ++lastRun;
  outer_ = currentRun;
  currentRun = id_;
}

RunAccount::Run::~Run() {
  const std::lock_guard<std::mutex> guard(lock);
  currentRun = outer_;
  for (Entry* e = firstListed; e;) {
    Entry* next = e->next;
    // Where the exception's words could not be shown, the next message says what they were to say.
    if (failed_ && !said_ && e->heldBackBy == 0 && (e->hasDue() || (e->tookName && e->run == id_ && !e->quiet)))
      e->heldBackBy = id_;
    if (e->tookName && e->run == id_) {
      // Where its words could not be shown, the next message says that it had taken its name.
      if (failed_ && !said_ && !e->quiet) e->tookNameDue = true;
      e->run = 0;
      settle(e);
    }
    e = next;
  }
}

// --- Reading ---

RunAccount::Reading::Reading(uint64_t run) : run_(run) {
  const std::lock_guard<std::mutex> guard(lock);
  size_t count = 0;
  for (Entry* e = firstListed; e; e = e->next) ++count;
  entries_.reserve(count);
  for (Entry* e = firstListed; e; e = e->next) {
    const bool placed = e->tookName && !e->quiet && (e->tookNameDue || (run_ != 0 && e->run == run_));
    if (e->reading > 0 || (!e->hasDue() && !placed)) continue;
    e->refs.fetch_add(1);
    ++e->reading;
    entries_.push_back(e);
  }
}

RunAccount::Reading::~Reading() {
  const std::lock_guard<std::mutex> guard(lock);
  for (Entry* e : entries_) {
    --e->reading;
    release(e);
  }
}

std::string RunAccount::Reading::words() const { return words({}); }


std::string RunAccount::Reading::words(const std::vector<LeftFile>& andNames,
                                      const std::vector<FileError>& saidBefore) const {
  // The words of this run's entries first; those an earlier run's exception could not show follow, each
  // run's led by a sentence that says so.
  std::vector<std::string> all;
  bool earlierSaid = false;
  for (uint64_t heldBack = 0;;) {
    std::vector<PlacedFile> placed;
    std::vector<std::string> sentences;
    std::vector<LeftFile> left;
    // The reasons the words before the left files give.
    std::vector<FileError> reasons = heldBack == 0 ? saidBefore : std::vector<FileError>{};
    for (const Entry* e : entries_) {
      if (e->heldBackBy != heldBack) continue;
      if (e->wordsDue) reasons.insert(reasons.end(), e->reasonsSaid.begin(), e->reasonsSaid.end());
      const bool placedNow = e->tookName && !e->quiet && (e->tookNameDue || (run_ != 0 && e->run == run_));
      // A set that ended before the exception says how far it came; an output, that its result took its name.
      if (placedNow && e->isSet && !e->wordsDue) {
        // Nothing else names the set where its own message was shown before: its folder is named.
        if (!e->folderPath.empty()) sentences.push_back(setFolderSentence(e->folderPath));
        sentences.push_back(setEndedSentence(e->written, e->total, e->degradedWritten));
      } else if (placedNow && !e->isSet) {
        placed.push_back({pathOf(*e), e->nameFlushed, e->overFile});
      }
      if (e->wordsDue) {
        sentences.push_back(e->lead);
        if (e->isSet) {
          // The images of the batch the exception stopped that took their names, or were being written over
          // the old files in place, and so are not sure to be on the disk.
          std::vector<std::string> tookTheirNames;
          int64_t inPlace = 0;
          for (const Entry* image : e->images) {
            bool changed = false;
            for (size_t i = 0; i < image->nameCount && !changed; ++i) {
              LeftFile named;
              named.holds = image->names[i].holds;
              changed = image->names[i].of == Of::Target && named.fileChanged();
            }
            if (image->tookName)
              tookTheirNames.push_back(pathOf(*image));
            else if (changed)
              ++inPlace;
          }
          if (!e->setStopped)
            sentences.push_back(setStoppedUnsureSentence(e->written, e->total, tookTheirNames, inPlace));
          else if (e->setFinished)
            sentences.push_back(setEndedSentence(e->written, e->total, e->degradedWritten));
        }
        sentences.insert(sentences.end(), e->sentences.begin(), e->sentences.end());
        left.insert(left.end(), e->left.begin(), e->left.end());
      }
      for (size_t i = 0; i < e->nameCount; ++i)
        if (e->names[i].state == State::Due) left.push_back(leftFileOf(*e, e->names[i]));
    }
    if (heldBack == 0) left.insert(left.end(), andNames.begin(), andNames.end());
    // (A run held back has entries: it was found among them.)
    if (heldBack != 0) {
      all.push_back(earlierSaid ? kHeldBackAgainSentence : kHeldBackSentence);
      earlierSaid = true;
    }
    all.push_back(placedSentences(placed));
    all.insert(all.end(), sentences.begin(), sentences.end());
    all.push_back(leftoversSentence(left, reasons));
    // The next run held back, in the order the runs ended.
    uint64_t next = 0;
    for (const Entry* e : entries_)
      if (e->heldBackBy > heldBack && (next == 0 || e->heldBackBy < next)) next = e->heldBackBy;
    if (next == 0) break;
    heldBack = next;
  }
  return joinSentences(all);
}

void RunAccount::Reading::said() noexcept {
  const std::lock_guard<std::mutex> guard(lock);
  for (Entry* e : entries_) {
    size_t kept = 0;
    for (size_t i = 0; i < e->nameCount; ++i)
      if (e->names[i].state != State::Due) e->names[kept++] = e->names[i];
    e->nameCount = kept;
    if (e->tookNameDue || (run_ != 0 && e->run == run_)) {
      e->tookNameDue = false;
      e->run = 0;
    }
    e->heldBackBy = 0;
    if (e->wordsDue) {
      e->wordsDue = false;
      e->lead.clear();
      e->sentences.clear();
      e->reasonsSaid.clear();
      e->left.clear();
      e->isSet = false;
      for (Entry* image : e->images) release(image);
      e->images.clear();
    }
    --e->reading;
    release(e);
  }
  entries_.clear();
}

bool RunAccount::anythingDue() noexcept {
  const std::lock_guard<std::mutex> guard(lock);
  for (Entry* e = firstListed; e; e = e->next)
    if (e->hasDue()) return true;
  return false;
}

size_t RunAccount::kept() noexcept {
  const std::lock_guard<std::mutex> guard(lock);
  size_t count = 0;
  for (Entry* e = firstListed; e; e = e->next) ++count;
  return count;
}

void RunAccount::forget() noexcept {
  const std::lock_guard<std::mutex> guard(lock);
  for (Entry* e = firstListed; e;) {
    Entry* next = e->next;
    e->nameCount = 0;
    e->tookNameDue = false;
    e->run = 0;
    e->wordsDue = false;
    settle(e);
    e = next;
  }
}

}  // namespace wendrake
