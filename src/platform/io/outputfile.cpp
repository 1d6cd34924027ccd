#include "platform/io/outputfile.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

#include "platform/io/macinfo.h"
#include "platform/io/setflush.h"

namespace wendrake {

namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name the folder's file system takes.
size_t longestName(const std::string& folder) {
  errno = 0;
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// A descriptor of the folder the output goes into. Read access lets it be flushed after a rename;
// a folder the user may enter and write but not list is still held, without it.
int openFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// The descriptor of the folder an output goes into, shared by the outputs open in it at once: a set's
// batch of images waiting for their names holds one, not one each. It is shared only while the path
// still names the folder it was opened for; a folder moved or made anew meanwhile gets its own.
std::shared_ptr<const int> sharedFolder(const std::string& folder) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<const int>> open;
  const std::lock_guard<std::mutex> guard(lock);
  if (const auto known = open.find(folder); known != open.end()) {
    struct stat named {}, held {};
    if (auto fd = known->second.lock(); fd && ::stat(folder.c_str(), &named) == 0 && fstat(*fd, &held) == 0 &&
                                        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      return fd;
  }
  const int fd = openFolder(folder);
  if (fd < 0) return nullptr;
  std::shared_ptr<const int> shared(new int(fd), [](const int* held) {
    ::close(*held);
    delete held;
  });
  // The folders no output holds any more are forgotten, so a long session does not gather them.
  for (auto at = open.begin(); at != open.end();) at = at->second.expired() ? open.erase(at) : std::next(at);
  open[folder] = shared;
  return shared;
}

// What a temporary file holds, said by its name to whoever finds one that a killed run left behind
// (the README's advice goes by these names, never by the files' times). Each is short and fixed, so
// it fits beside a target whose name is as long as the file system allows.
// A result that has not taken its name, where the file under the name is whole.
constexpr char kResultName[] = ".wendrake-";
// One side of an exchange with the file under the name: the complete result before it, and what came
// out from under the name after it (the old file, or a file another program saved there that moment).
constexpr char kSwapName[] = ".wendrake-swap-";
// The only whole result of a copy over the file in place, which may hold it in part.
constexpr char kWholeResultName[] = ".wendrake-result-";

// A name of `prefix` and six letters; another is drawn where one is taken.
std::string drawnName(const char* prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Seeded once: a set of thousands of images would otherwise open the system's random source for
  // each (a fifth of a set's time), and a name taken meanwhile is only tried again.
  static thread_local std::minstd_rand next(std::random_device{}() ^ static_cast<unsigned>(getpid()));
  std::string name = prefix;
  for (int i = 0; i < 6; ++i) name += kLetters[next() % (sizeof kLetters - 1)];
  return name;
}

// Creates a temporary file in the folder. A new output is created with the mode a plain new file
// gets (the kernel applies the umask and a folder's default permissions); one that is to replace a
// file is private until it takes that file's permissions at its finish.
int createTemporary(int folderFd, bool replaces, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = drawnName(kResultName);
    int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Renames `from` to `to` in the folder unless a file stands at `to`: 0 when renamed, EEXIST when a
// file stands there, another error number when the rename failed. Where the name was given by a hard
// link and the temporary name could not be removed afterwards, `unlinkError` gets why.
int renameNoReplace(int folderFd, const std::string& from, const std::string& to, int& unlinkError) {
  unlinkError = 0;
  if (renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the flag: a hard link cannot replace either.
  if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) == 0) {
    if (::unlinkat(folderFd, from.c_str(), 0) != 0) unlinkError = errno;
    return 0;
  }
  if (errno != EPERM && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  // Nor hard links (a FAT stick): the nearest the system allows.
  struct stat st {};
  if (::fstatat(folderFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0 ? 0 : errno;
}

// Whether the user may give a file of its own the group `gid`: root always, others a group they
// belong to.
bool mayTakeGroup(gid_t gid) {
  if (geteuid() == 0 || gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

bool hasWriteBits(unsigned mode) { return (mode & 0222) != 0; }

// The chattr marks that keep a file from being replaced (immutable, append-only) of the file `name`
// in the folder `folderFd`, or of the descriptor `folderFd` itself where `name` is empty; none where
// they cannot be looked at.
FileProblem markedAt(int folderFd, const std::string& name) {
  return fileMarksAt(folderFd, name).value_or(FileProblem::None);
}

// Whether a problem of replaceProblemAt is the file's own protection, rather than a look that
// could not look.
bool isProtection(FileProblem problem) {
  return problem == FileProblem::ReadOnlyFile || problem == FileProblem::Immutable ||
         problem == FileProblem::AppendOnly || problem == FileProblem::ReadOnlyDisk;
}

// Whether a file system refused a call for a flag it does not know.
bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

bool sameBytesStamp(const FileStamp& a, const FileStamp& b) { return a.size == b.size && a.modifiedNs == b.modifiedNs; }

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int d) : fd(d) {}
  ~Descriptor() { close(); }
  int close() {
    const int e = fd >= 0 && ::close(fd) != 0 ? errno : 0;
    fd = -1;
    return e;
  }
  int fd;
};

// The names of a file's extended attributes (the ACL among them, as system.posix_acl_access), listed
// by `list`; nothing where they cannot be listed, none on a file system without them.
std::optional<std::vector<std::string>> attributeNames(const std::function<ssize_t(char*, size_t)>& list) {
  std::vector<char> names(4096);
  ssize_t listed;
  while ((listed = list(names.data(), names.size())) < 0 && errno == ERANGE) {
    const ssize_t needed = list(nullptr, 0);
    if (needed < 0) return std::nullopt;
    names.resize(static_cast<size_t>(needed) + 1);
  }
  std::vector<std::string> result;
  if (listed < 0) return errno == ENOTSUP ? std::optional(result) : std::nullopt;
  for (ssize_t at = 0; at < listed;) {
    result.emplace_back(names.data() + at);
    at += static_cast<ssize_t>(result.back().size()) + 1;
  }
  return result;
}

// The copy of a result over a file (in place, or into a new temporary file), call by call, which sees
// another program's writes between its own: after each of its own calls it notes the file's length
// and modification time, and before the next it looks whether they are still what its call left.
class InPlaceCopy {
 public:
  using Holds = OutputFile::Leftover::Holds;
  // `looked`: the file as the last look before the copy saw it. `bytesChanged`, where given, tells
  // right before the copy's first change of the file whether it holds other bytes than the run read
  // (a file that is its own input, on a file system whose times are too coarse to tell), given the
  // length the copy left it: longer than it was, the copy's own zeros follow what it held. `changed`,
  // where given, is told as soon as the copy changed the file (its first byte or cut, or the length
  // it gave it for room: what the copy's source then holds that the file lacks) and when the length
  // was given back (nothing): the source must then stay on every way out. `step` runs after each piece.
  InPlaceCopy(int from, int to, const struct stat& looked, std::function<bool(int64_t length)> bytesChanged = {},
              std::function<void(std::optional<Holds>)> changed = {}, const std::function<void()>* step = nullptr)
      : from_(from), to_(to), looked_(looked), own_(looked), startMode_(looked.st_mode),
        bytesChanged_(std::move(bytesChanged)), changed_(std::move(changed)), step_(step) {}
  // Every way out gives back the length the copy gave the file for room where it stopped before its
  // first byte, an exception's (memory refused) too.
  ~InPlaceCopy() { restoreLength(); }
  InPlaceCopy(const InPlaceCopy&) = delete;
  InPlaceCopy& operator=(const InPlaceCopy&) = delete;
  // Another program wrote to the file between two of the copy's calls, or after its last one.
  bool interrupted() const { return interrupted_; }
  // That write was seen only once the copy had made its last call, so it did not stop the copy part
  // way: it came over the whole result (or during its last call).
  bool interruptedAfterLastCall() const { return interrupted_ && !stopped_; }
  // Its write permission was taken away during the copy (which goes on: the file is open for writing).
  bool lostWriteBits() const { return lostWriteBits_; }
  // The chattr mark the look right before the copy's first change found, which stopped it there.
  FileProblem marks() const { return marks_; }
  // Whether the copy cut the file; false where the old file was longer and could not be cut.
  bool cut() const { return cut_; }
  // Whether any byte of the file was changed.
  bool touched() const { return touched_; }
  // Whether the copy lengthened the file with zeros to take room (where the file system takes room no
  // other way) and stopped before its first byte without giving the length back.
  bool lengthened() const { return lengthened_; }
  // Whether, so lengthened, it stopped at another program's write that only the file's bytes told: its
  // length and times were as the lengthening left them.
  bool rewriteToldByBytes() const { return toldByBytes_; }
  // Whether, so lengthened, it stopped at another program's write that no look can place before or
  // after the lengthening: its length was not what the lengthening leaves, or only the bytes told it.
  bool rewriteAroundLengthening() const { return aroundLengthening_ || toldByBytes_; }
  // Writes `count` bytes of `from` over `to` and cuts `to` there; 0 or the error.
  int run(int64_t count) {
    // The memory for its pieces first: where the system refuses it, the file is as it was.
    std::vector<char> piece(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 1), int64_t{1} << 20)));
    // Room first, so a full disk refuses before a byte of the old file is changed. It is taken past the
    // file's end, which leaves its length: another program meanwhile reads no zeros, and a mark set
    // after this call leaves the file as it was.
    if (count > own_.st_size) {
      if (!stillOwn()) return stop();
      const int64_t before = own_.st_size;
      int e = ::fallocate(to_, FALLOC_FL_KEEP_SIZE, before, count - before) == 0 ? 0 : errno;
      // The call leaves the length, which tells another program's rewrite around it; not the times,
      // which it moves itself.
      noteOwn(before, before);
      if (unsupported(e) && !interrupted_) {
        // A file system that takes room only by lengthening the file (ext3): that is a change of the
        // file, so the last look before a change comes first, and the length is given back where the
        // copy stops before its first byte.
        if (!mayGoOn()) return stop();
        e = posix_fallocate(to_, before, count - before);
        noteOwn(before, count);
        // A length other than the call leaves: another program wrote during it, or right around it.
        aroundLengthening_ = interrupted_;
        lengthened_ = interrupted_ || own_.st_size != before;
        if (lengthened_) tell(Holds::ResultOverLengthened);
        if (unsupported(e)) e = 0;  // no room to be had: the writes go on without
      }
      if (e != 0) {
        restoreLength();
        return e;
      }
    }
    // The length the copy's own calls leave the file, whatever another program's write made it.
    int64_t length = own_.st_size;
    for (int64_t at = 0; at < count;) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(count - at, static_cast<int64_t>(piece.size())));
      const ssize_t n = pread(from_, piece.data(), want, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      for (ssize_t done = 0; done < n;) {
        if (!mayGoOn()) return stop();
        const ssize_t w = pwrite(to_, piece.data() + done, static_cast<size_t>(n - done), at + done);
        if (w > 0) length = std::max<int64_t>(length, at + done + w);
        noteOwn(length);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : EIO;
        if (!touched_) tell(Holds::ResultOverPart);
        touched_ = true;
        done += w;
      }
      at += n;
      if (step_ && *step_) (*step_)();
    }
    // An old file of the result's length needs no cut, which a mark set meanwhile would refuse.
    if (length == count) return 0;
    if (!mayGoOn()) return stop();
    const int e = ftruncate(to_, count) == 0 ? 0 : errno;
    noteOwn(e == 0 ? count : own_.st_size);
    cut_ = e == 0;
    if (cut_ && !touched_) tell(Holds::ResultOverPart);
    touched_ = touched_ || cut_;
    return e;
  }
  // Gives back the length the copy gave the file to take room, where it stopped before its first
  // byte: the old file stays as it was.
  void restoreLength() {
    if (lengthened_ && !touched_ && !interrupted_ && ftruncate(to_, looked_.st_size) == 0) {
      noteOwn(looked_.st_size);
      lengthened_ = false;
      tell(std::nullopt);
    }
  }
  // Looks once more, after the copy's last call, giving what it saw; false where it could not look.
  bool lookAfter(struct stat& now) {
    stillOwn();
    now = seen_;
    return seenOk_;
  }

 private:
  void tell(std::optional<Holds> holds) {
    if (changed_) changed_(holds);
  }
  // Notes the file as the copy's own call left it, which left it between `lowest` and `highest` bytes
  // long: another program's write that came between the call and this look shows in its length.
  void noteOwn(int64_t lowest, int64_t highest) {
    const int e = errno;
    if (fstat(to_, &own_) != 0) own_ = {};
    if (own_.st_size < lowest || own_.st_size > highest) interrupted_ = true;
    errno = e;
  }
  void noteOwn(int64_t length) { noteOwn(length, length); }
  // Whether the copy may go on, by one fstat: nobody else wrote to the file since its own last call
  // (its length and modification time), and, before its first byte, its write permission was not taken
  // away meanwhile (after that byte, a write bit taken away no longer stops the copy, which then holds
  // the file open for writing and finishes rather than leave it half written). Its marks are no part
  // of this look: mayGoOn asks them, and a write they refuse stops the copy with that error.
  bool stillOwn() {
    seenOk_ = fstat(to_, &seen_) == 0;
    return judged();
  }
  // Stops the copy before a call it had still to make.
  int stop() {
    stopped_ = true;
    return 0;
  }
  // What the look in `seen_` tells.
  bool judged() {
    if (!seenOk_) return true;
    if (hasWriteBits(startMode_) && !hasWriteBits(seen_.st_mode)) lostWriteBits_ = true;
    if (seen_.st_size != own_.st_size || seen_.st_mtim.tv_sec != own_.st_mtim.tv_sec ||
        seen_.st_mtim.tv_nsec != own_.st_mtim.tv_nsec)
      interrupted_ = true;
    return !interrupted_ && !(lostWriteBits_ && !touched_);
  }
  // The look before the copy's next change of the file. Before its first change (the lengthening for
  // room, or else its first byte or its cut) the look goes on: where the times are too coarse to tell
  // a rewrite of the same length, the bytes tell, what the file held before the copy's own zeros;
  // then one call ends the look with the file's times, its permissions and its marks, the marks last,
  // since a mark set within the same second moves no time a whole-second file system keeps. So a
  // rewrite, a mark or a write bit taken away up to that call leaves the file as it was.
  bool mayGoOn() {
    if (!stillOwn()) return false;
    if (touched_) return true;
    if (bytesChanged_ && bytesChanged_(own_.st_size)) {
      interrupted_ = true;
      toldByBytes_ = lengthened_;
      return false;
    }
    std::optional<FileProblem> marks;
    seenOk_ = lookEndingWithMarks(to_, seen_, marks);
    marks_ = marks.value_or(FileProblem::None);
    return marks_ == FileProblem::None && judged();
  }

  int from_;
  int to_;
  struct stat looked_ {};
  struct stat own_ {};  // the file as the copy's last own call left it
  mode_t startMode_ = 0;
  std::function<bool(int64_t)> bytesChanged_;
  std::function<void(std::optional<Holds>)> changed_;
  const std::function<void()>* step_;
  bool interrupted_ = false;
  bool stopped_ = false;  // with calls left to make
  bool lostWriteBits_ = false;
  FileProblem marks_ = FileProblem::None;
  bool cut_ = true;
  bool touched_ = false;
  bool lengthened_ = false;
  bool toldByBytes_ = false;
  bool aroundLengthening_ = false;
  struct stat seen_ {};  // what the last look saw
  bool seenOk_ = false;
};

}  // namespace

namespace {
// A temporary file in an output's folder from its creation until it is handed over (the output's own
// temporary file, or a second one that takes its place) or gone: removed on every way out, an
// exception's too; where it cannot be, `leave` says it with what it holds.
class OwnedTemporary {
 public:
  using Holds = OutputFile::Leftover::Holds;
  OwnedTemporary(int folderFd, std::function<void(const std::string&, int, Holds)> leave)
      : folderFd_(folderFd), leave_(std::move(leave)) {}
  ~OwnedTemporary() {
    try {
      drop();
    } catch (...) {
      try {
        drop();
      } catch (...) {
      }
    }
  }
  OwnedTemporary(const OwnedTemporary&) = delete;
  OwnedTemporary& operator=(const OwnedTemporary&) = delete;
  // Creates it (see createTemporary); its descriptor, or -1 with errno.
  int create(bool replaces) { return createTemporary(folderFd_, replaces, name_); }
  // Takes over a name given already (`holds` what it holds).
  void adopt(std::string name, Holds holds) {
    name_ = std::move(name);
    holds_ = holds;
  }
  const std::string& name() const { return name_; }
  // What it holds from now on, said where it stays: an unfinished result until it holds all of it.
  void holds(Holds holds) { holds_ = holds; }
  // Removes it now.
  void drop() {
    if (name_.empty()) return;
    if (::unlinkat(folderFd_, name_.c_str(), 0) != 0 && errno != ENOENT) leave_(name_, errno, holds_);
    name_.clear();
  }
  // Hands it over: its name is the taker's from now on.
  std::string release() { return std::exchange(name_, std::string()); }

 private:
  int folderFd_;
  std::function<void(const std::string&, int, Holds)> leave_;
  std::string name_;
  Holds holds_ = Holds::Unfinished;
};
}  // namespace

OutputFile::OutputFile(int fd, std::shared_ptr<const int> folder, std::string tempName, std::string target)
    : BinaryStream(fd, 0, target),
      folderHeld_(std::move(folder)),
      folderFd_(*folderHeld_),
      folder_(folderOf(target)),
      name_(nameOf(target)),
      tempName_(std::move(tempName)),
      target_(std::move(target)) {}

OutputFile::~OutputFile() {
  // A way out without a finish: the temporary file goes, or is noted in the run's account, which takes no
  // memory, with what it holds.
  giveUp();
  if (stoodFd_ >= 0) ::close(stoodFd_);
}

std::string OutputFile::tempPath() const { return folder_ + "/" + tempName_; }

std::string OutputFile::tempPathNow() const {
  const std::string folder = folderPath();
  return (folder.empty() ? folder_ : folder) + "/" + tempName_;
}

std::string OutputFile::folderPath() const { return RunAccount::folderNow(folderFd_, folder_); }

std::optional<FileError> OutputFile::nameTemporary(const char* prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = drawnName(prefix);
    int unlinkError = 0;
    const int e = renameNoReplace(folderFd_, tempName_, name, unlinkError);
    if (e == EEXIST) continue;
    if (e != 0) return refusedBy(e);
    if (unlinkError != 0) {
      // The new name came by a hard link and the old one could not go: the old name would still say the
      // file holds nothing needed. The new name goes again, and the step it was to announce does not
      // happen; where it cannot go either (the folder made read-only meanwhile), it is said, owned until
      // it is.
      OwnedTemporary second(folderFd_, [this](const std::string& left, int error, Leftover::Holds holds) {
        leave(left, error, holds, RunAccount::Of::Temporary, tempName_);
      });
      second.adopt(std::move(name), Leftover::Holds::SecondName);
      second.drop();
      return refusedBy(unlinkError);
    }
    tempName_ = std::move(name);
    return std::nullopt;
  }
  return refusedBy(EEXIST);
}

FileError OutputFile::refusedBy(int error) const {
  return RunAccount::refusal(folderFd_, error == EACCES || error == EPERM ? folderPath() : folder_, error);
}

std::string OutputFile::stoodPath() const {
  // Without /proc, the name, which the looks then check is still that file's.
  static const bool proc = ::access("/proc/self/fd", F_OK) == 0;
  return proc ? "/proc/self/fd/" + std::to_string(stoodFd_) : target_;
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, const std::string& macType,
                                               const std::string& macCreator, FileError* error) {
  FileError ignored;
  FileError& why = error ? *error : ignored;
  why = {};
  auto refuse = [&](FileProblem problem, int number, std::string where = {}) -> std::unique_ptr<OutputFile> {
    why = {problem, number, std::move(where)};
    return nullptr;
  };
  // Modders link game files from their mod folders: writing to a link writes the file it names,
  // and the link stays a link.
  std::string target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (!real) return errno == ENOENT ? refuse(FileProblem::DanglingLink, ENOENT) : refuse(problemOfErrno(errno), errno);
    target = real.get();
  }
  const std::string folder = folderOf(target);
  const std::string name = nameOf(target);
  auto folderHeld = sharedFolder(folder);
  if (!folderHeld) {
    const int number = errno;
    return refuse(problemOfErrno(number), number);
  }
  const int folderFd = *folderHeld;
  auto refuseClosing = [&](FileProblem problem, int number, std::string where = {}) {
    return refuse(problem, number, std::move(where));
  };
  // The file that stands under the name is held from here to the finish (a descriptor that opens
  // nothing), and what it is is looked at through that descriptor.
  struct stat existing {};
  const int held = ::openat(folderFd, name.c_str(), O_PATH | O_CLOEXEC);
  if (held < 0 && errno != ENOENT) return refuseClosing(problemOfErrno(errno), errno);
  const bool stood = held >= 0;
  auto refuseHeld = [&](FileProblem problem, int number) {
    if (held >= 0) ::close(held);
    return refuseClosing(problem, number);
  };
  if (stood && fstat(held, &existing) != 0) return refuseHeld(problemOfErrno(errno), errno);
  if (stood && S_ISDIR(existing.st_mode)) return refuseHeld(FileProblem::Folder, EISDIR);
  if (stood && !S_ISREG(existing.st_mode)) return refuseHeld(FileProblem::NotAFile, 0);
  int number = 0;
  if (const FileProblem protectedFile = replaceProblemAt(folderFd, name, &number); protectedFile != FileProblem::None)
    return refuseHeld(protectedFile, number);
  // The temporary name is short, so a name too long would fail only at the rename, after the run.
  if (name.size() > longestName(folder)) return refuseHeld(FileProblem::NameTooLong, ENAMETOOLONG);

  // The output's entry in the run's account comes before its first name, so that every name it gives
  // can be noted on any way out without taking memory.
  RunAccount::Ref account;
  try {
    account = RunAccount::open();
    account.describe(folderHeld, folder, name);
  } catch (...) {
    if (held >= 0) ::close(held);
    throw;
  }
  // The temporary file is owned from its creation: where the output cannot be made around it (memory
  // refused), it goes, or is noted.
  OwnedTemporary temporary(folderFd, [&](const std::string& left, int error, Leftover::Holds holds) {
    account.leave(left.c_str(), error, holds, RunAccount::Of::Target, nullptr, RunAccount::State::Due);
  });
  const int fd = temporary.create(stood);
  if (fd < 0) {
    const int number = errno;
    if (held >= 0) ::close(held);
    // The file itself may be writable: it is the folder that refuses the new file (said as marked, where
    // it is).
    if (number == EACCES || number == EPERM || number == EEXIST) {
      const FileError refused = RunAccount::refusal(folderFd, folder, number);
      return refuseClosing(refused.problem, number, refused.path);
    }
    return refuseClosing(problemOfErrno(number), number);
  }
  std::unique_ptr<OutputFile> out;
  try {
    // (The folder stays held here too: where this fails, the temporary file goes through it.)
    out.reset(new OutputFile(fd, folderHeld, temporary.name(), target));
  } catch (...) {
    // The stream closes the descriptor where it was made before the refusal; else it is closed here.
    if (fcntl(fd, F_GETFD) != -1) ::close(fd);
    if (held >= 0) ::close(held);
    throw;
  }
  out->tempName_ = temporary.release();
  out->account_ = std::move(account);
  out->stoodFd_ = held;
  out->stood_ = stood;
  if (stood) out->stoodStamp_ = stampOf(existing);
  out->macType_ = macType;
  out->macCreator_ = macCreator;
  out->kindGiven_ = !macType.empty() || !macCreator.empty();
  if (stood && macType.empty() && macCreator.empty()) {
    // Written without a kind: the file keeps the identity it had.
    MacInfo old = readMacInfo(target);
    out->macType_ = old.type;
    out->macCreator_ = old.creator;
  }
  return out;
}

void OutputFile::addInput(std::shared_ptr<const InputState> input) {
  if (!input) return;
  for (const auto& known : inputs_)
    if (known == input) return;
  inputs_.push_back(std::move(input));
}

OutputFile::Result OutputFile::replace() { return finish(true); }

OutputFile::Result OutputFile::neverReplace() { return finish(false); }

void OutputFile::giveUp() {
  if (!tempName_.empty() && folderFd_ >= 0) {
    // What must stay (the only whole result of a copy in place that changed the file, what an exchange
    // brought out before it was looked at) is said, never removed. Otherwise a folder made read-only or
    // a disk gone read-only keeps it: the run's message names it, so that no file a run leaves is found
    // unexplained. Noting it in the run's account takes no memory.
    if (keep_) {
      const Leftover::Holds holds = holds_.value_or(Leftover::Holds::Result);
      leave(tempName_, 0, holds, RunAccount::Of::Target, {},
            holds == Leftover::Holds::ResultOverLengthened ? lengthenedMark_ : FileProblem::None);
    } else if (::unlinkat(folderFd_, tempName_.c_str(), 0) != 0 && errno != ENOENT) {
      const int e = errno;
      leave(tempName_, e, holds_ ? *holds_ : temporaryHolds());
    }
    tempName_.clear();
    holds_.reset();
    keep_ = false;
  }
  closeDescriptor();
}

OutputFile::Leftover::Holds OutputFile::temporaryHolds() {
  // What stays in the buffer goes with the descriptor; a write that failed leaves the result unfinished.
  if (!complete_ || !allWritten()) return Leftover::Holds::Unfinished;
  // The result took its name (written over the file in place): this is a copy of it, whatever way out
  // follows.
  if (placed_) return Leftover::Holds::CopyOfResult;
  // Never flushed (given up before its flush, or waiting for its set's): flushed now, the run knows it
  // is on the disk. A file whose flush the disk refused is never said whole: a flush of it afterwards
  // may find nothing left to write and pass.
  if (flushed_ == Flushed::Not && descriptor() >= 0)
    flushed_ = fsync(descriptor()) == 0 ? Flushed::Yes : Flushed::Refused;
  if (flushed_ != Flushed::Yes) return Leftover::Holds::UnflushedResult;
  return degraded_ ? Leftover::Holds::DegradedResult : Leftover::Holds::Result;
}

void OutputFile::leave(const std::string& name, int error, Leftover::Holds holds, RunAccount::Of of,
                       const std::string& ofName, FileProblem mark) noexcept {
  account_.leave(name.c_str(), error, holds, of, ofName.c_str(),
                 finishing_ ? RunAccount::State::Owned : RunAccount::State::Due, mark);
}

OutputFile::SidecarName::SidecarName(const std::string& of) noexcept {
  std::snprintf(name, sizeof name, "._%s", of.c_str());
}

void OutputFile::noteSidecarUnstamped() noexcept {
  // Only where a new kind was given, and the result took its name or began to be written over the file.
  if (!kindGiven_ || sidecarStep_ == SidecarStep::Done) return;
  if (!placed_ && holds_ != Leftover::Holds::ResultOverPart && holds_ != Leftover::Holds::TakenFromName) return;
  const SidecarName sidecarName(name_);
  struct stat now {};
  if (::fstatat(folderFd_, sidecarName.name, &now, 0) != 0 || !S_ISREG(now.st_mode)) return;
  // Its own rewrite may have begun: a sidecar no longer as it was may hold the new kind.
  if (sidecarStep_ == SidecarStep::Stamping && stampOf(now) != sidecarBefore_) return;
  leave(std::string(), 0, Leftover::Holds::SidecarKind, RunAccount::Of::Sidecar);
}

void OutputFile::markPlaced() noexcept {
  placed_ = true;
  account_.tookName(nameFlushed_, stood_);
}

std::vector<OutputFile::Leftover> OutputFile::finishLeftovers() const { return account_.leftovers(); }

void OutputFile::noteFolderNow(Result& r) const {
  if (!folderMoved()) return;
  const std::string folder = folderPath();
  r.folderGone = folder.empty();
  if (!folder.empty()) r.targetNow = folder + "/" + name_;
}

std::vector<std::string> OutputFile::Result::filesLeft() const {
  std::vector<std::string> paths;
  for (const Leftover& left : leftovers) paths.push_back(left.path);
  for (const Result* r : {this, sidecarResult.get()}) {
    if (!r) continue;
    if (!r->resultKeptAt.empty()) paths.push_back(r->resultKeptAt);
    if (!r->theirsKeptAt.empty()) paths.push_back(r->theirsKeptAt);
  }
  return paths;
}

OutputFile::Result OutputFile::failed(int error) { return failed(fileErrorOf(error)); }

OutputFile::Result OutputFile::failed(FileError error) {
  giveUp();
  Result r;
  r.outcome = OutputOutcome::Failed;
  r.error = std::move(error);
  // Where the folder was moved, the file under the name is named where it stands now.
  if (r.error.problem == FileProblem::FolderMoved) noteFolderNow(r);
  // What the message says of the file under the name is what stands there now.
  struct stat st {};
  r.fileStands = ::fstatat(folderFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
  r.stoodRemoved = stood_ && !r.fileStands;
  return r;
}

namespace {
OutputFile::Result keptResult(OutputFile::Kept why, FileProblem protection = FileProblem::None) {
  OutputFile::Result r;
  r.outcome = OutputOutcome::KeptExisting;
  r.fileStands = true;
  r.kept = why;
  r.protection = protection;
  return r;
}
}  // namespace

OutputFile::Result OutputFile::keep(Kept why) {
  // A folder made at the name is no file to keep: it is said with the system's reason, as a folder
  // that stood there when the output was created is refused.
  if (folderAtName()) return failed(EISDIR);
  giveUp();
  return keptResult(why);
}

bool OutputFile::folderAtName() const {
  struct stat st {};
  return ::fstatat(folderFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

OutputFile::Result OutputFile::keepProtected(FileProblem how) {
  giveUp();
  return keptResult(Kept::Protected, how);
}

bool OutputFile::stoodIsInput() const {
  for (const auto& input : inputs_)
    if (input->openedStamp() && input->openedStamp()->sameFile(stoodStamp_)) return true;
  return false;
}

OutputFile::Result OutputFile::rewrittenResult(const FileStamp& before, const FileStamp& now,
                                               std::vector<InputNote>& notes) const {
  return noteInputRewritten(before, now, notes) ? keptResult(Kept::Degraded) : keptResult(Kept::Rewritten);
}

bool OutputFile::noteInputRewritten(const FileStamp& before, const FileStamp& now,
                                    std::vector<InputNote>& notes) const {
  if (!stoodIsInput()) return false;
  // A file that is its own input stays an input to the last call: this is an input change.
  for (const auto& input : inputs_)
    if (input->openedStamp() && input->openedStamp()->sameFile(stoodStamp_))
      notes.push_back({input->path(), now.size != before.size || now.modifiedNs == before.modifiedNs
                                          ? InputChange::Contents
                                          : InputChange::Modified});
  return true;
}

bool OutputFile::ownBytesDiffer(std::optional<int64_t> lengthened) const {
  for (const auto& input : inputs_) {
    if (!input->notedBytes() || !input->openedStamp() || !input->openedStamp()->sameFile(stoodStamp_)) continue;
    Descriptor bytes(::open(stoodPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (bytes.fd >= 0 && input->sameBytesIn(bytes.fd, lengthened) == false) return true;
  }
  return false;
}

std::optional<OutputFile::Result> OutputFile::movedSinceLook(const FileStamp& looked, const FileStamp& now,
                                                             FileProblem marks, bool bytesDiffer,
                                                             std::vector<InputNote>& notes) const {
  if (!now.sameFile(stoodStamp_)) return keptResult(Kept::Replaced);
  if (marks != FileProblem::None) return keptResult(Kept::Protected, marks);
  if (hasWriteBits(looked.mode) && !hasWriteBits(now.mode)) return keptResult(Kept::Protected, FileProblem::ReadOnlyFile);
  if (bytesDiffer || !sameBytesStamp(looked, now)) return rewrittenResult(looked, now, notes);
  // Its permissions, owner or group moved since the temporary file took them: the result would bring
  // back what the file was a moment ago.
  if (now.mode != looked.mode || now.uid != looked.uid || now.gid != looked.gid) return keptResult(Kept::Unsettled);
  return std::nullopt;
}

std::vector<OutputFile::InputNote> OutputFile::inputNotes(bool compareBytes) const {
  std::vector<InputNote> notes;
  for (size_t i = 0; i < inputs_.size(); ++i) {
    const auto& input = inputs_[i];
    // Settled when the last byte was written, unless it is the file under the name, which another
    // program may still save there.
    const bool ownInput = stood_ && input->openedStamp() && input->openedStamp()->sameFile(stoodStamp_);
    const InputChange change =
        settled_ && i < settled_->size() && !ownInput ? (*settled_)[i] : input->change(compareBytes);
    if (change != InputChange::None) notes.push_back({input->path(), change});
  }
  return notes;
}

bool OutputFile::settleInputs() {
  std::vector<InputChange> changes;
  bool changed = false;
  for (const auto& input : inputs_) {
    changes.push_back(input->change(true));
    changed = changed || changes.back() != InputChange::None;
  }
  settled_ = std::move(changes);
  // The engine wrote all of it, and it waits for its set's flush; where memory ran out before its inputs
  // were looked at, it is not said to be whole.
  if (changed) degraded_ = true;
  complete_ = true;
  return changed;
}

bool OutputFile::reachesFileOf(const OutputFile& other) const {
  return target_ == other.target_ || (stood_ && other.stood_ && stoodStamp_.sameFile(other.stoodStamp_));
}

void OutputFile::noteFolderFlush(Result& r) {
  bool throughFileSystem = false;
  if (const int e = flushFolder(folderFd_, name_, &throughFileSystem)) {
    r.nameUnflushed = fileErrorOf(e);
    r.nameUnflushedFileSystem = throughFileSystem;
    r.nameUnflushedOverFile = stood_;
  } else {
    nameFlushed_ = true;
    account_.tookName(nameFlushed_, stood_);
  }
}

bool OutputFile::folderMoved() const {
  struct stat now {}, held {};
  return ::stat(folder_.c_str(), &now) != 0 || fstat(folderFd_, &held) != 0 || now.st_dev != held.st_dev ||
         now.st_ino != held.st_ino;
}

bool OutputFile::nameStands() const {
  struct stat st {};
  return ::fstatat(folderFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

OutputFile::Result OutputFile::finish(bool mayReplace) {
  // The engine wrote all of it: where its temporary file stays, it is said as the result.
  complete_ = true;
  // What is known before the flush spares it: a degraded result never replaces a file.
  std::vector<InputNote> notes = inputNotes(false);
  const bool degraded = !mayReplace || !notes.empty();
  // (A file put in place only where none stood is no degraded result by that alone.)
  if (!notes.empty()) degraded_ = true;
  Result r;
  finishing_ = true;
  // An output begun within this finish (its sidecar's) goes with this one's words.
  const RunAccount::FinishUnderWay underWay;
  try {
    r = finishing(degraded, notes);
    r.inputs = std::move(notes);
    // A temporary file given up on the way holds a copy of the result where the result took its name.
    if (r.outcome == OutputOutcome::Written) account_.resultPlaced();
    r.leftovers = finishLeftovers();
  } catch (...) {
    // Ended by an exception (memory refused): the names the finish noted are due to the run's words, and
    // where the result had taken its name, the account says that too, with a sidecar not given its kind.
    noteSidecarUnstamped();
    finishing_ = false;
    account_.finishEnded(true);
    throw;
  }
  finishing_ = false;
  // From here the Result names them, owed to whoever says it.
  account_.finishEnded(false);
  r.account = account_;
  return r;
}

OutputFile::Result OutputFile::finishing(bool degraded, std::vector<InputNote>& notes) {
  Result r;
  if (tempName_.empty() || descriptor() < 0) {
    r = failed(EBADF);
  } else if (folderMoved()) {
    // The folder was moved or removed: the result goes nowhere, and the temporary file goes from
    // wherever the folder is now.
    r = failed(FileError{FileProblem::FolderMoved, 0, folder_});
  } else if (degraded && stood_ && nameStands()) {
    r = keep(Kept::Degraded);
  } else if (!flush()) {
    r = failed(writeErrno());
  } else {
    r = commit(degraded, notes);
  }
  return r;
}

void OutputFile::becomeWhatItReplaces(bool replaces) {
  if (tempName_.empty() || descriptor() < 0) return;
  if (stood_ && replaces) {
    prepared_ = becomeReplacement() ? Prepared::Replacement : Prepared::InPlace;
  } else {
    stampMacInfoOn(descriptor(), tempPath(), macType_, macCreator_);
    prepared_ = Prepared::KindOnly;
  }
}

OutputFile::Result OutputFile::commit(bool degraded, std::vector<InputNote>& notes) {
  // A replacement becomes what the old file is before it reaches the disk, so one flush carries both.
  // A set's file did so before its batch's flush; the look below takes the attributes again where the
  // old file's changed since.
  const bool replaces = stood_ && !degraded;
  bool inPlace = false;
  if (replaces && (prepared_ == Prepared::Replacement || prepared_ == Prepared::InPlace))
    inPlace = prepared_ == Prepared::InPlace;
  else if (replaces)
    inPlace = !becomeReplacement();
  else if (prepared_ != Prepared::KindOnly)
    stampMacInfoOn(descriptor(), tempPath(), macType_, macCreator_);
  // Its bytes reach the disk before it takes the name (a set's file by its batch's flush): a crash
  // could otherwise leave the name holding an empty file, where a good one stood or where the next run
  // refuses to write.
  if (!flushedWithSet_) {
    if (fsync(descriptor()) != 0) {
      const int e = errno;
      flushed_ = Flushed::Refused;
      return failed(e);
    }
    flushed_ = Flushed::Yes;
  }

  // The last look, after the flush, which takes the longest: whatever another program did until now
  // is seen, and only the few calls up to the exchange are left, which the look after it covers.
  notes = inputNotes(true);
  degraded = degraded || !notes.empty();
  if (folderMoved()) return failed(FileError{FileProblem::FolderMoved, 0, folder_});
  if (!stood_) return renameNew();
  // A file removed meanwhile is replaced by nothing: the result takes the name as a new file, where
  // a degraded one may too.
  if (!nameStands()) return asNewFile();
  if (degraded) return keep(Kept::Degraded);
  // From here the temporary file may stand on either side of the exchange, which its name says; where
  // it cannot take that name, no exchange is made.
  if (!inPlace)
    if (const auto refused = nameTemporary(kSwapName)) return failed(*refused);
  struct stat now {};
  FileStamp looked;
  for (int look = 0;; ++look) {
    // A file that is its own input stays an input to the last call: its stamp is looked at again.
    if (look > 0) {
      notes = inputNotes(false);
      if (!notes.empty()) return keep(Kept::Degraded);
    }
    // Its protection first and which file it is last: only the exchange follows that look.
    int why = 0;
    FileProblem protection = replaceProblemAt(folderFd_, name_, &why);
    if (::fstatat(folderFd_, name_.c_str(), &now, 0) != 0) return errno == ENOENT ? asNewFile() : failed(errno);
    looked = stampOf(now);
    if (!looked.sameFile(stoodStamp_)) return keep(Kept::Replaced);
    // Written to since the output was created: another program saved it in its place, which stays
    // as a save under a new file would (an input's change is said as such by the looks above).
    if (!sameBytesStamp(looked, stoodStamp_)) {
      giveUp();
      return rewrittenResult(stoodStamp_, looked, notes);
    }
    if (protection == FileProblem::None && hasWriteBits(stoodStamp_.mode) && !hasWriteBits(looked.mode))
      protection = FileProblem::ReadOnlyFile;
    if (isProtection(protection)) return keepProtected(protection);
    // A look that could not look says no.
    if (protection != FileProblem::None) return failed(FileError{protection, why});
    if (inPlace || looked == attributesStamp_) break;
    // Its permissions, owner or attributes changed since the temporary file took them: it takes them
    // again, so the replacement is what the file is now; a file whose attributes still move after
    // that is kept, never replaced with what it was a moment ago.
    if (look == 2) return keep(Kept::Unsettled);
    inPlace = !becomeReplacement();
  }
  return inPlace ? writeInPlace(looked, notes) : exchange(looked, notes);
}

OutputFile::Result OutputFile::exchange(const FileStamp& looked, std::vector<InputNote>& notes) {
  if (::renameat2(folderFd_, tempName_.c_str(), folderFd_, name_.c_str(), RENAME_EXCHANGE) != 0) {
    const int e = errno;
    return unsupported(e) ? renameOver() : namingRefused(e);
  }
  // The old file now stands under the temporary name. Another program may have acted between the
  // last look and the exchange: what came out is looked at, and the exchange undone where it is not
  // the file the last look saw, as it saw it. Until the run has looked at it, what came out stays on
  // every way out, an exception's too.
  holds_ = Leftover::Holds::TakenFromName;
  keep_ = true;
  std::optional<Result> stays;
  struct stat out {};
  if (::fstatat(folderFd_, tempName_.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) stays = keptResult(Kept::Unsettled);
    // Gone: another program removed what came out, and there is nothing to put back.
  } else if (S_ISDIR(out.st_mode)) {
    // A folder another program made under the name: it goes back, and nothing is written.
    Result r;
    r.error = fileErrorOf(EISDIR);
    r.stoodRemoved = true;
    stays = r;
  } else {
    // A file rewritten at the same length within its clock's tick keeps its times: where an input's
    // bytes were noted for that, they are compared once more.
    const bool bytesDiffer = ownBytesDiffer();
    stays = movedSinceLook(looked, stampOf(out), markedAt(folderFd_, tempName_), bytesDiffer, notes);
  }
  if (!stays) {
    // The old file, as the last look saw it: it goes, and the result stands under the name.
    markPlaced();
    holds_ = Leftover::Holds::OldFile;
    keep_ = false;
    if (::unlinkat(folderFd_, tempName_.c_str(), 0) != 0 && errno != ENOENT)
      leave(tempName_, errno, Leftover::Holds::OldFile);
    tempName_.clear();
    holds_.reset();
    return placed(Result{});
  }
  // Undone only where the name still holds the result: a later file another program saved there
  // meanwhile is not exchanged away. The run's own result is looked at first, through its descriptor,
  // so that only the undo follows the look at the name.
  Result r = *stays;
  int undone = 0;
  bool savedAgain = false;
  struct stat mine {}, named {};
  if (fstat(descriptor(), &mine) != 0 || ::fstatat(folderFd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    undone = errno;
  else
    savedAgain = !sameInode(named, mine);
  // Where that look was refused (a folder made unsearchable), nothing was undone: the exchange stands
  // as far as the run knows, and what came out is beside the name. A look that fails never says the
  // file under the name was kept.
  const bool unknown = undone != 0;
  // The undo is an exchange too, and what comes out of it is looked at by its identity: only the run's
  // own result is removed. Where another program saved a later file under the name right before the
  // undo, that file comes out instead: it goes back under the name, where the user expects that
  // program's latest save, and the file the undo had put there comes out and stays beside it (a
  // program that saves at every turn ends it after three tries, and may then have its latest save
  // beside the name and an earlier one under it, said as such).
  bool resultAtName = undone == 0 && !savedAgain;
  // `expected`: what the last undo put under the name; `putBack`: what it is to put there next.
  struct stat expected = mine, putBack = out;
  // Where the third undo brings out a file it never put there, that is the latest save and stays beside
  // the name, with an earlier one under it.
  bool latestBeside = false;
  // Where the look at what an undo brought out was refused (the folder made unsearchable right then):
  // the undo put back what it took, but what came out (the run's own result, or another program's
  // save) is beside the name unlooked at.
  bool undoUnlooked = false;
  for (int round = 0; undone == 0 && !savedAgain; ++round) {
    if (::renameat2(folderFd_, tempName_.c_str(), folderFd_, name_.c_str(), RENAME_EXCHANGE) != 0) {
      undone = errno;
      break;
    }
    resultAtName = false;
    struct stat cameOut {};
    if (::fstatat(folderFd_, tempName_.c_str(), &cameOut, AT_SYMLINK_NOFOLLOW) != 0) {
      undone = errno;
      // Removed by another program: nothing is left there to say.
      if (undone == ENOENT) tempName_.clear();
      undoUnlooked = undone != ENOENT;
      break;
    }
    if (sameInode(cameOut, mine)) {
      // The run's own result came back out: it goes.
      holds_.reset();
      keep_ = false;
      giveUp();
      return r;
    }
    const bool earlierCameOut = sameInode(cameOut, expected);
    savedAgain = round == 2 || earlierCameOut;
    latestBeside = savedAgain && !earlierCameOut;
    expected = putBack;
    putBack = cameOut;
  }
  // Which of the two is the later is said as it is at the end: a save after the last undo stands under
  // the name, later than both.
  struct stat atName {};
  if (latestBeside && (::fstatat(folderFd_, name_.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0 ||
                       !sameInode(atName, expected)))
    latestBeside = false;
  // What came out could not be put back, or another program's earlier file came out of the undo: it
  // stays under the temporary name, said. Its path is taken before it is handed to the Result, which
  // then owns it.
  if (tempName_.empty()) {
    closeDescriptor();
    holds_.reset();
    keep_ = false;
    return r;
  }
  std::string kept = tempPathNow();
  // Noted in the account before the Result names it, so that no way out loses it.
  leave(tempName_, 0, Leftover::Holds::Theirs);
  if (unknown) {
    r = Result{};
    r.exchangeUnknown = true;
    r.fileStands = true;
    r.error = fileErrorOf(undone);
  }
  r.theirsKeptAt = std::move(kept);
  r.undoUnlooked = undoUnlooked;
  r.theirsSavedAgain = savedAgain;
  r.theirsIsLatest = latestBeside;
  if (!savedAgain) r.theirsError = fileErrorOf(undone);
  if (resultAtName) {
    r.outcome = OutputOutcome::Written;
    markPlaced();
  }
  closeDescriptor();
  tempName_.clear();
  holds_.reset();
  keep_ = false;
  return r;
}

OutputFile::Result OutputFile::renameOver() {
  if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) != 0) return namingRefused(errno);
  return placed(Result{});
}

OutputFile::Result OutputFile::namingRefused(int error) {
  if (error == ENOENT && !nameStands()) return asNewFile();
  if (error == EACCES || error == EPERM) {
    // The folder may allow it, and the file refuse it: marked immutable or append-only, which no
    // rename or exchange may move, since the last look.
    int why = 0;
    const FileProblem protection = replaceProblemAt(folderFd_, name_, &why);
    if (isProtection(protection)) return keepProtected(protection);
    return failed(refusedBy(error));
  }
  return failed(error);
}

OutputFile::Result OutputFile::placed(Result r) {
  markPlaced();
  tempName_.clear();
  closeDescriptor();
  if (!flushedWithSet_) noteFolderFlush(r);
  r.outcome = OutputOutcome::Written;
  r.fileStands = true;
  stampSidecar(r);
  return r;
}

bool OutputFile::becomeReplacement() {
  // What the file that stood is, through the descriptor that holds it: a file another program put
  // under the name meanwhile is met by the look that follows.
  struct stat old {};
  if (fstat(stoodFd_, &old) != 0) return false;
  attributesStamp_ = stampOf(old);
  // Only root may give a file to another user, and a user only a group of the user's: another user's
  // file, which this user may write, keeps its owner only when it is written over in place. (In a
  // folder with the sticky bit, such a file could not be renamed over at all.)
  if ((old.st_uid != geteuid() && geteuid() != 0) || !mayTakeGroup(old.st_gid)) return false;
  const int fd = descriptor();
  // Owner and group first: the kernel clears a file's capabilities and set-id bits when they change.
  struct stat mine {};
  if (fstat(fd, &mine) != 0) return false;
  const uid_t uid = mine.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
  const gid_t gid = mine.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
  if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) && fchown(fd, uid, gid) != 0) return false;
  // Then exactly the old file's extended attributes: an ACL the temporary file took from its folder's
  // default ACL would give others access the old file never gave.
  const std::string path = stoodPath();
  const auto theirs = attributeNames([&](char* list, size_t size) { return ::listxattr(path.c_str(), list, size); });
  const auto ours = attributeNames([&](char* list, size_t size) { return ::flistxattr(fd, list, size); });
  if (!theirs || !ours) return false;
  for (const std::string& name : *ours)
    if (std::find(theirs->begin(), theirs->end(), name) == theirs->end() && ::fremovexattr(fd, name.c_str()) != 0)
      return false;
  std::vector<char> value;
  for (const std::string& name : *theirs) {
    ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size));
    size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0 || ::fsetxattr(fd, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0) return false;
  }
  // The kind comes after the old file's attributes, which it replaces, and while the file is still
  // the owner's to write: a read-only replacement takes its mode only afterwards.
  stampMacInfoOn(fd, tempPath(), macType_, macCreator_);
  return fchmod(fd, old.st_mode & 07777) == 0;
}

OutputFile::Result OutputFile::renameNew(Result r) {
  if (!closeDescriptor()) return failed(errno);
  int unlinkError = 0;
  const int renamed = renameNoReplace(folderFd_, tempName_, name_, unlinkError);
  // A file appeared under the name during the run: it stays (a folder is said as one).
  if (renamed == EEXIST) return keep(Kept::Appeared);
  if (renamed != 0) return failed(refusedBy(renamed));
  markPlaced();
  // The name came by a hard link, and the temporary name could not go: a second name of the result.
  if (unlinkError != 0) {
    holds_ = Leftover::Holds::SecondName;
    leave(tempName_, unlinkError, Leftover::Holds::SecondName);
  }
  tempName_.clear();
  holds_.reset();
  if (!flushedWithSet_) noteFolderFlush(r);
  r.outcome = OutputOutcome::Written;
  r.fileStands = true;
  stampSidecar(r);
  return r;
}

OutputFile::Result OutputFile::asNewFile() {
  // The file written over in place, where it was, is gone: nothing of it needs the result kept.
  holds_.reset();
  keep_ = false;
  // The temporary file was made private, and may have taken the old file's owner and attributes: a
  // new one takes what a new file gets in this folder (the umask, the folder's default ACL and group).
  OwnedTemporary second(folderFd_, [this](const std::string& name, int error, Leftover::Holds holds) {
    leave(name, error, holds);
  });
  Descriptor fresh(second.create(false));
  if (fresh.fd < 0) return failed(refusedBy(errno));
  struct stat empty {};
  int e = fstat(fresh.fd, &empty) == 0 ? InPlaceCopy(descriptor(), fresh.fd, empty, {}, {}, &copyStep_).run(length())
                                       : errno;
  if (e == 0) stampMacInfoOn(fresh.fd, folder_ + "/" + second.name(), macType_, macCreator_);
  if (e == 0 && fsync(fresh.fd) != 0) e = errno;
  if (const int closed = fresh.close(); e == 0) e = closed;
  // A copy that failed part way holds no whole result, and goes.
  if (e != 0) return failed(e);
  second.holds(Leftover::Holds::Result);
  giveUp();
  // The copy, on the disk, is the output's temporary file from here.
  tempName_ = second.release();
  flushed_ = Flushed::Yes;
  Result r;
  r.stoodRemoved = true;
  // The copy took long: where the folder was moved meanwhile, the result takes its name there.
  noteFolderNow(r);
  return renameNew(std::move(r));
}

void OutputFile::stampSidecar(Result& r) {
  if (macType_.empty() && macCreator_.empty()) {
    sidecarStep_ = SidecarStep::Done;
    return;
  }
  // The sidecar as it stands before its rewrite: where the run stops during it, only one still as it was
  // is said to keep its kind (noteSidecarUnstamped).
  const SidecarName sidecarName(name_);
  struct stat before {};
  if (::fstatat(folderFd_, sidecarName.name, &before, 0) != 0 || !S_ISREG(before.st_mode)) {
    sidecarStep_ = SidecarStep::Done;
    return;
  }
  sidecarBefore_ = stampOf(before);
  sidecarStep_ = SidecarStep::Stamping;
  // A sidecar left beside the name from a Mac file would otherwise tell an older type.
  std::optional<Result> sidecar = stampSidecarMacInfo(target_, macType_, macCreator_);
  sidecarStep_ = SidecarStep::Done;
  if (!sidecar) return;
  if (sidecar->outcome != OutputOutcome::Written) {
    // It keeps its old kind: noted with why, in the words its Result says it with, for where those are lost.
    // A refusal of the folder's is noted as the system gave it, so that a reason said once stays once.
    const FileError& why = sidecar->error;
    const bool ofFolder = why.problem == FileProblem::FolderNotWritable || why.problem == FileProblem::FolderImmutable ||
                          why.problem == FileProblem::FolderAppendOnly;
    const FileProblem mark = sidecar->outcome == OutputOutcome::KeptExisting
                                 ? (sidecar->protection != FileProblem::None ? sidecar->protection : FileProblem::Other)
                             : ofFolder ? FileProblem::None
                                        : why.problem;
    leave(std::string(), sidecar->outcome == OutputOutcome::Failed && ofFolder ? why.error : 0,
          Leftover::Holds::SidecarKind, RunAccount::Of::Sidecar, std::string(), mark);
  }
  // Its own output ran inside this finish: the names it left are this output's to say from now on, in
  // its account first (which takes no memory), then in this Result.
  account_.adopt(sidecar->account);
  sidecar->account = {};
  sidecar->leftovers.clear();
  if (sidecar->outcome == OutputOutcome::Written && sidecar->resultKeptAt.empty() && sidecar->theirsKeptAt.empty() &&
      sidecar->nameUnflushed.problem == FileProblem::None)
    return;
  r.sidecar = folder_ + "/._" + name_;
  r.sidecarResult = std::make_shared<const Result>(std::move(*sidecar));
}

namespace {
// What stands under a name, in one look: which file, its mode and its chattr marks.
struct NameLook {
  bool standing = false;
  bool removed = false;  // nothing stands there
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  FileProblem marks = FileProblem::None;
  bool marksKnown = false;
};
NameLook lookAtName(int folderFd, const std::string& name) {
  NameLook look;
  struct statx sx {};
  if (::statx(folderFd, name.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &sx) == 0) {
    look.standing = true;
    look.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    look.inode = sx.stx_ino;
    look.mode = sx.stx_mode;
    const uint64_t marks = sx.stx_attributes_mask & sx.stx_attributes;
    look.marks = marks & STATX_ATTR_IMMUTABLE ? FileProblem::Immutable
                 : marks & STATX_ATTR_APPEND  ? FileProblem::AppendOnly
                                              : FileProblem::None;
    look.marksKnown = true;
    return look;
  }
  if (errno == ENOENT) {
    look.removed = true;
    return look;
  }
  // A sandbox that refuses statx: which file it is, without its marks.
  struct stat st {};
  look.standing = ::fstatat(folderFd, name.c_str(), &st, 0) == 0;
  look.removed = !look.standing && errno == ENOENT;
  look.device = st.st_dev;
  look.inode = st.st_ino;
  look.mode = st.st_mode;
  return look;
}
}  // namespace

OutputFile::Result OutputFile::writeInPlace(const FileStamp& looked, std::vector<InputNote>& notes) {
  const int64_t size = length();
  // The whole result is on the disk already: a crash during the copy leaves it there, beside the file.
  Descriptor file(::openat(folderFd_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.fd < 0) {
    // Another program's file under the name may refuse what the old one allowed: it stays, and is
    // said as what it is; so is the file that stood, protected since the last look.
    const int e = errno;
    struct stat named {};
    if (::fstatat(folderFd_, name_.c_str(), &named, 0) != 0) return errno == ENOENT ? asNewFile() : failed(e);
    if (!stampOf(named).sameFile(stoodStamp_)) return keep(Kept::Replaced);
    return e == EACCES || e == EPERM ? namingRefused(e) : failed(e);
  }
  // The last look before the first byte of the copy, through the descriptor that writes it; its
  // stamp last, so that the copy sees whatever comes after it.
  const FileProblem marks = markedAt(file.fd, "");
  const bool bytesDiffer = ownBytesDiffer();
  struct stat st {};
  if (fstat(file.fd, &st) != 0) return failed(errno);
  if (auto stays = movedSinceLook(looked, stampOf(st), marks, bytesDiffer, notes)) {
    giveUp();
    return *stays;
  }
  // Before the copy changes the file, the temporary file says by its name that it holds the only
  // whole result, and says so on the disk too: where it cannot take that name, or the name cannot be
  // flushed, a kill or a crash during the copy could leave the whole result under a name that says
  // it can be deleted, so the file is not touched.
  if (const auto refused = nameTemporary(kWholeResultName)) return failed(*refused);
  if (const int e = flushFolder(folderFd_, tempName_)) return failed(e);
  // From the copy's first change of the file (its first byte or cut, or the length it gives it for
  // room) to the Result that names it, the temporary file is the only whole result: it stays on every
  // way out, and is said with what the file then holds.
  InPlaceCopy copy(
      descriptor(), file.fd, st, [this](int64_t length) { return ownBytesDiffer(length); },
      [this](std::optional<Leftover::Holds> holds) {
        holds_ = holds;
        keep_ = holds.has_value();
      },
      &copyStep_);
  int e = copy.run(size);
  lengthenedMark_ = copy.marks();
  if (!copy.touched()) copy.restoreLength();
  if (e == 0 && !copy.interrupted() && fsync(file.fd) != 0) e = errno;
  // The kind goes to the very file written, before the look that follows: nothing is written by its
  // name after that look.
  if (e == 0 && !copy.interrupted()) stampMacInfoOn(file.fd, target_, macType_, macCreator_);
  // The last look: whether another program wrote to the file between the copy's own calls, then, in
  // one call on the name, which file it reaches and how that file is protected now. Another program
  // may have put a new file under the name while the copy ran: then no name reaches the file
  // written, and the whole result stays in the temporary file. Only the close and the temporary
  // file's removal follow.
  struct stat written {};
  const bool known = copy.lookAfter(written);
  const NameLook named = lookAtName(folderFd_, name_);
  const bool reached = known && named.standing && written.st_dev == named.device && written.st_ino == named.inode;
  // Where the name could not tell the marks (a sandbox that refuses statx), the file written does.
  FileProblem marked = !reached ? FileProblem::None : named.marksKnown ? named.marks : markedAt(file.fd, "");
  if (marked == FileProblem::None) marked = copy.marks();
  const bool lostWriteBits = copy.lostWriteBits() || (reached && hasWriteBits(st.st_mode) && !hasWriteBits(named.mode));
  if (const int closed = file.close(); e == 0) e = closed;
  // Removed while it was written: the result takes the name as a new file.
  if (e == 0 && !copy.interrupted() && named.removed) return asNewFile();
  Result r;
  r.inPlace = true;
  r.fileStands = named.standing;
  const FileProblem protection = marked != FileProblem::None ? marked
                                 : lostWriteBits              ? FileProblem::ReadOnlyFile
                                                              : FileProblem::None;
  // Whether the copy changed the file at all: a byte, the cut, or the length it gave it for room.
  const bool changed = copy.touched() || copy.lengthened();
  // Another program wrote to it before the copy changed it: as if the look before the copy had seen it.
  if (copy.interrupted() && !changed) {
    giveUp();
    return rewrittenResult(looked, stampOf(written), notes);
  }
  if (copy.interrupted() || e != 0 || !reached || protection != FileProblem::None) {
    // Refused by a mark before the first byte: said as that mark.
    const bool refusedByMark = (e == EPERM || e == EACCES) && marked != FileProblem::None && !copy.touched();
    if (!changed) {
      // Stopped before it changed the file, which stays as it was.
      giveUp();
      if (refusedByMark) return keptResult(Kept::Protected, marked);
      if (e != 0) return failed(e);
      if (protection != FileProblem::None) return keptResult(Kept::Protected, protection);
      return keep(Kept::Replaced);
    }
    // The old file is damaged or lengthened, no name reaches it, or another program wrote to it or
    // protected it while the copy ran; the complete result stays in the temporary file, for the user
    // to put in its place.
    if (copy.interrupted()) {
      r.outcome = OutputOutcome::KeptExisting;
      r.kept = Kept::Rewritten;
      r.rewrittenAfterCopy = copy.touched() && e == 0 && copy.interruptedAfterLastCall();
      // Before the first byte (once the copy had lengthened it), a file that is its own input is
      // still one: its rewrite is an input change too.
      if (!copy.touched()) noteInputRewritten(looked, stampOf(written), notes);
    } else if (refusedByMark) {
      r.outcome = OutputOutcome::KeptExisting;
      r.kept = Kept::Protected;
      r.protection = marked;
    } else if (e != 0) {
      r.outcome = OutputOutcome::Failed;
      // A write refused by a mark set during the copy is said as that mark.
      r.error = (e == EPERM || e == EACCES) && marked != FileProblem::None ? FileError{marked, e} : fileErrorOf(e);
      r.cutFailed = !copy.cut();
    } else if (!reached && named.standing && S_ISDIR(named.mode)) {
      // A folder made at the name while the copy ran: no file stands there to keep.
      r.outcome = OutputOutcome::Failed;
      r.error = fileErrorOf(EISDIR);
      r.fileStands = false;
      r.stoodRemoved = true;
    } else if (!reached) {
      r.outcome = OutputOutcome::KeptExisting;
      r.kept = Kept::Replaced;
    } else if (!copy.touched()) {
      // Protected before the first byte, once the copy had lengthened it for room, which the
      // protection keeps it from giving back.
      r.outcome = OutputOutcome::KeptExisting;
      r.kept = Kept::Protected;
      r.protection = protection;
    } else {
      // Protected while the copy ran, which cannot be undone: it holds the result, said.
      r.outcome = OutputOutcome::Written;
      r.protection = protection;
      nameFlushed_ = true;  // (under the name the file always had)
      markPlaced();
    }
    r.lengthened = !copy.touched();
    // Where only the bytes told, and the copy's zeros still follow the old length, the write came right
    // before the lengthening (or right after it, within the old length): that program's bytes are
    // followed by the zeros. The copy's own descriptor writes only.
    if (r.kept == Kept::Rewritten && r.lengthened && copy.rewriteToldByBytes() && written.st_size > st.st_size) {
      const Descriptor bytes(::open(stoodPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
      r.rewrittenBeforeLengthening = bytes.fd >= 0 && holdsOnlyZeros(bytes.fd, st.st_size, written.st_size);
    }
    r.rewrittenAroundLengthening = r.kept == Kept::Rewritten && r.lengthened && !r.rewrittenBeforeLengthening &&
                                   copy.rewriteAroundLengthening();
    // Handed to the Result, which names it from here; noted in the account first, so that no way out
    // loses it: where the file under the name is the one the copy lengthened and no other program wrote
    // to it, with what that file holds and the mark that kept it so.
    r.resultKeptAt = tempPathNow();
    noteFolderNow(r);
    const bool onlyLengthened = r.lengthened && reached && !copy.interrupted();
    const FileProblem mark = r.kept == Kept::Protected                                                    ? r.protection
                             : r.error.problem == FileProblem::Immutable || r.error.problem == FileProblem::AppendOnly
                                 ? r.error.problem
                                 : FileProblem::None;
    leave(tempName_, 0,
          onlyLengthened ? Leftover::Holds::ResultBesideLengthened
          : reached      ? Leftover::Holds::ResultBeside
                         : Leftover::Holds::ResultBesideAnother,
          RunAccount::Of::Target, {}, onlyLengthened ? mark : FileProblem::None);
    closeDescriptor();
    tempName_.clear();
    holds_.reset();
    keep_ = false;
    return r;
  }
  // The file holds the whole result: the temporary file is a copy of it, and goes.
  nameFlushed_ = true;  // (under the name the file always had)
  markPlaced();
  holds_.reset();
  keep_ = false;
  giveUp();
  r.outcome = OutputOutcome::Written;
  noteFolderNow(r);
  stampSidecar(r);
  return r;
}

}  // namespace wendrake
