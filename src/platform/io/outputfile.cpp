#include "platform/io/outputfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>

#include "platform/io/macinfo.h"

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

// Creates a temporary file in the folder with a short fixed name, so that it fits beside a target
// whose name is as long as the file system allows. A new output is created with the mode a plain
// new file gets (the kernel applies the umask and a folder's default permissions); one that is to
// replace a file is private until it takes that file's permissions at its finish.
int createTemporary(int folderFd, bool replaces, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::minstd_rand next(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".wendrake-";
    for (int i = 0; i < 6; ++i) name += kLetters[next() % (sizeof kLetters - 1)];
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

// Writes `count` bytes of `from` (from its start) over `to` and cuts `to` there; 0 or the error.
int copyOver(int from, int to, int64_t count) {
  std::vector<char> piece(size_t{1} << 20);
  for (int64_t at = 0; at < count;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(count - at, static_cast<int64_t>(piece.size())));
    const ssize_t n = pread(from, piece.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = pwrite(to, piece.data() + done, static_cast<size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : EIO;
      done += w;
    }
    at += n;
  }
  return ftruncate(to, count) == 0 ? 0 : errno;
}

}  // namespace

OutputFile::OutputFile(int fd, int folderFd, std::string tempName, std::string target)
    : BinaryStream(fd, 0, target),
      folderFd_(folderFd),
      folder_(folderOf(target)),
      name_(nameOf(target)),
      tempName_(std::move(tempName)),
      target_(std::move(target)) {}

OutputFile::~OutputFile() {
  giveUp();
  if (folderFd_ >= 0) ::close(folderFd_);
}

std::string OutputFile::tempPath() const { return folder_ + "/" + tempName_; }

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
  const int folderFd = openFolder(folder);
  if (folderFd < 0) {
    const int number = errno;
    return refuse(problemOfErrno(number), number);
  }
  auto refuseClosing = [&](FileProblem problem, int number, std::string where = {}) {
    ::close(folderFd);
    return refuse(problem, number, std::move(where));
  };
  struct stat existing {};
  const bool stood = ::fstatat(folderFd, name.c_str(), &existing, 0) == 0;
  if (!stood && errno != ENOENT) return refuseClosing(problemOfErrno(errno), errno);
  if (stood && S_ISDIR(existing.st_mode)) return refuseClosing(FileProblem::Folder, EISDIR);
  if (stood && !S_ISREG(existing.st_mode)) return refuseClosing(FileProblem::NotAFile, 0);
  if (const FileProblem protectedFile = replaceProblemAt(folderFd, name); protectedFile != FileProblem::None)
    return refuseClosing(protectedFile, protectedFile == FileProblem::ReadOnlyDisk ? EROFS
                                        : protectedFile == FileProblem::ReadOnlyFile ? EACCES
                                                                                     : EPERM);
  // The temporary name is short, so a name too long would fail only at the rename, after the run.
  if (name.size() > longestName(folder)) return refuseClosing(FileProblem::NameTooLong, ENAMETOOLONG);

  std::string tempName;
  const int fd = createTemporary(folderFd, stood, tempName);
  if (fd < 0) {
    const int number = errno;
    // The file itself may be writable: it is the folder that refuses the new file.
    if (number == EACCES || number == EPERM) return refuseClosing(FileProblem::FolderNotWritable, number, folder);
    return refuseClosing(problemOfErrno(number), number);
  }
  auto out = std::unique_ptr<OutputFile>(new OutputFile(fd, folderFd, tempName, target));
  out->stood_ = stood;
  if (stood) out->stoodStamp_ = stampOf(existing);
  out->macType_ = macType;
  out->macCreator_ = macCreator;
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
  closeDescriptor();
  if (!tempName_.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  tempName_.clear();
}

OutputFile::Result OutputFile::failed(int error) { return failed(fileErrorOf(error)); }

OutputFile::Result OutputFile::failed(FileError error) {
  giveUp();
  Result r;
  r.outcome = OutputOutcome::Failed;
  r.error = std::move(error);
  return r;
}

OutputFile::Result OutputFile::keep(Kept why) {
  giveUp();
  Result r;
  r.outcome = OutputOutcome::KeptExisting;
  r.kept = why;
  return r;
}

std::vector<OutputFile::InputNote> OutputFile::inputNotes(bool compareBytes) const {
  std::vector<InputNote> notes;
  for (const auto& input : inputs_)
    if (const InputChange change = input->change(compareBytes); change != InputChange::None)
      notes.push_back({input->path(), change});
  return notes;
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
  // What is known before the flush spares it: a degraded result never replaces a file.
  std::vector<InputNote> notes = inputNotes(false);
  const bool degraded = !mayReplace || !notes.empty();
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
  r.inputs = std::move(notes);
  return r;
}

OutputFile::Result OutputFile::commit(bool degraded, std::vector<InputNote>& notes) {
  // A replacement becomes what the old file is before it reaches the disk, so one flush carries both.
  bool inPlace = false;
  if (stood_ && !degraded)
    inPlace = !becomeReplacement();
  else
    stampMacInfo(tempPath(), macType_, macCreator_);
  // Its bytes reach the disk before it takes the name: a crash could otherwise leave the name
  // holding an empty file, where a good one stood or where the next run refuses to write.
  if ((stood_ || !partOfSet_) && !flushedWithSet_ && fsync(descriptor()) != 0) return failed(errno);

  // The last look, after the flush, which takes the longest: whatever another program did until now
  // is seen, and only the few calls up to the rename are left.
  notes = inputNotes(true);
  degraded = degraded || !notes.empty();
  if (folderMoved()) return failed(FileError{FileProblem::FolderMoved, 0, folder_});
  if (!stood_) return renameNew();
  // A file removed meanwhile is replaced by nothing: the result takes the name as a new file, where
  // a degraded one may too.
  if (!nameStands()) return asNewFile();
  if (degraded) return keep(Kept::Degraded);
  struct stat now {};
  for (int look = 0;; ++look) {
    // Its protection first and which file it is last: only the rename follows that look.
    FileProblem protection = replaceProblemAt(folderFd_, name_);
    if (::fstatat(folderFd_, name_.c_str(), &now, 0) != 0) return errno == ENOENT ? asNewFile() : failed(errno);
    if (!stampOf(now).sameFile(stoodStamp_)) return keep(Kept::Replaced);
    if (protection == FileProblem::None && hasWriteBits(stoodStamp_.mode) && !hasWriteBits(now.st_mode))
      protection = FileProblem::ReadOnlyFile;
    if (protection != FileProblem::None) {
      Result r = keep(Kept::Protected);
      r.protection = protection;
      return r;
    }
    // Its permissions, owner or attributes changed since the temporary file took them: it takes them
    // again, so the replacement is what the file is now.
    if (inPlace || stampOf(now) == attributesStamp_ || look == 2) break;
    inPlace = !becomeReplacement();
  }
  if (inPlace) return writeInPlace();
  if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) != 0) {
    // The folder refuses the rename: the file's own permissions may well allow writing.
    if (errno == EACCES || errno == EPERM) return failed(FileError{FileProblem::FolderNotWritable, errno, folder_});
    return failed(errno);
  }
  tempName_.clear();
  closeDescriptor();
  if (!flushedWithSet_) fsync(folderFd_);
  Result r;
  r.outcome = OutputOutcome::Written;
  // A sidecar left beside the name from a Mac file would otherwise tell an older type.
  if (!stampSidecarMacInfo(target_, macType_, macCreator_)) noteSidecar(r);
  return r;
}

bool OutputFile::becomeReplacement() {
  struct stat old {};
  // A file removed meanwhile is met by the look that follows.
  if (::fstatat(folderFd_, name_.c_str(), &old, 0) != 0) return true;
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
  const std::string& path = target_;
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
  stampMacInfo(tempPath(), macType_, macCreator_);
  return fchmod(fd, old.st_mode & 07777) == 0;
}

OutputFile::Result OutputFile::renameNew(Result r) {
  if (!closeDescriptor()) return failed(errno);
  int unlinkError = 0;
  const int renamed = renameNoReplace(folderFd_, tempName_, name_, unlinkError);
  struct stat standing {};
  if (renamed == EEXIST && ::fstatat(folderFd_, name_.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(standing.st_mode))
    return failed(EISDIR);
  // A file appeared under the name during the run: it stays.
  if (renamed == EEXIST) return keep(Kept::Appeared);
  if (renamed == EACCES || renamed == EPERM) return failed(FileError{FileProblem::FolderNotWritable, renamed, folder_});
  if (renamed != 0) return failed(renamed);
  if (unlinkError != 0) {
    r.leftover = tempPath();
    r.leftoverError = fileErrorOf(unlinkError);
  }
  tempName_.clear();
  if ((!partOfSet_ || stood_) && !flushedWithSet_) fsync(folderFd_);
  r.outcome = OutputOutcome::Written;
  if (!stampSidecarMacInfo(target_, macType_, macCreator_)) noteSidecar(r);
  return r;
}

OutputFile::Result OutputFile::asNewFile() {
  // The temporary file was made private, and may have taken the old file's owner and attributes: a
  // new one takes what a new file gets in this folder (the umask, the folder's default ACL and group).
  std::string newName;
  const int fd = createTemporary(folderFd_, false, newName);
  if (fd < 0) return failed(errno);
  int e = copyOver(descriptor(), fd, length());
  if (e == 0 && fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  giveUp();
  tempName_ = newName;
  if (e != 0) return failed(e);
  stampMacInfo(tempPath(), macType_, macCreator_);
  Result r;
  r.stoodRemoved = true;
  return renameNew(std::move(r));
}

void OutputFile::noteSidecar(Result& r) const {
  r.sidecar = folder_ + "/._" + name_;
  r.sidecarError = ::access(r.sidecar.c_str(), W_OK) != 0 ? FileError{FileProblem::ReadOnlyFile, errno}
                                                          : FileError{FileProblem::Other, 0};
}

OutputFile::Result OutputFile::writeInPlace() {
  const int64_t size = length();
  // The whole result is on the disk already: a crash during the copy leaves it there, beside the file.
  const int fd = ::openat(folderFd_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // Another program's file under the name may refuse what the old one allowed: it stays, and is
    // said as what it is.
    const int e = errno;
    struct stat named {};
    if (::fstatat(folderFd_, name_.c_str(), &named, 0) != 0) return errno == ENOENT ? asNewFile() : failed(e);
    return stampOf(named).sameFile(stoodStamp_) ? failed(e) : keep(Kept::Replaced);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !stampOf(st).sameFile(stoodStamp_)) {
    ::close(fd);
    return keep(Kept::Replaced);
  }
  // Room first, so a full disk refuses before a byte of the old file is changed.
  if (size > st.st_size) {
    const int e = posix_fallocate(fd, st.st_size, size - st.st_size);
    if (e != 0 && e != EOPNOTSUPP && e != EINVAL) {
      if (ftruncate(fd, st.st_size) != 0) {
        // The old length could not be restored; the bytes themselves were not touched.
      }
      ::close(fd);
      return failed(e);
    }
  }
  int e = copyOver(descriptor(), fd, size);
  if (e == 0 && fsync(fd) != 0) e = errno;
  // Another program may have put a new file under the name while the copy ran: then no name reaches
  // the file written, and the whole result stays in the temporary file.
  // The name is looked at last, so that only the close and the temporary file's removal follow.
  struct stat written {}, named {};
  const bool known = fstat(fd, &written) == 0;
  const bool standing = ::fstatat(folderFd_, name_.c_str(), &named, 0) == 0;
  const bool removed = !standing && errno == ENOENT;
  const bool reached = known && standing && written.st_dev == named.st_dev && written.st_ino == named.st_ino;
  if (::close(fd) != 0 && e == 0) e = errno;
  // Removed while it was written: the result takes the name as a new file.
  if (e == 0 && removed) return asNewFile();
  Result r;
  r.inPlace = true;
  if (e != 0 || !reached) {
    // The old file is damaged, or no name reaches it; the complete result stays in the temporary
    // file, for the user to put in its place.
    r.outcome = e != 0 ? OutputOutcome::Failed : OutputOutcome::KeptExisting;
    if (e != 0) r.error = fileErrorOf(e);
    else r.kept = Kept::Replaced;
    r.resultKeptAt = tempPath();
    closeDescriptor();
    tempName_.clear();
    return r;
  }
  giveUp();
  r.outcome = OutputOutcome::Written;
  if (!stampMacInfo(target_, macType_, macCreator_)) noteSidecar(r);
  return r;
}

}  // namespace wendrake
