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
// file stands there, another error number when the rename failed.
int renameNoReplace(int folderFd, const std::string& from, const std::string& to) {
  if (renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the flag: a hard link cannot replace either.
  if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) == 0) {
    ::unlinkat(folderFd, from.c_str(), 0);
    return 0;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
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
    return refuseClosing(protectedFile, protectedFile == FileProblem::ReadOnlyDisk ? EROFS : EACCES);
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
  if (stood) {
    out->stoodStamp_ = stampOf(existing);
    out->mode_ = existing.st_mode & 07777;
    out->uid_ = existing.st_uid;
    out->gid_ = existing.st_gid;
    // Only root may give a file to another user: another user's file, which this user may write,
    // keeps its owner only when it is written over in place. The same goes for a group the user
    // does not belong to. (In a folder with the sticky bit, such a file could not be renamed over
    // at all.)
    out->inPlace_ = (existing.st_uid != geteuid() && geteuid() != 0) || !mayTakeGroup(existing.st_gid);
  }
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

OutputFile::Result OutputFile::finish(bool mayReplace) {
  std::vector<InputNote> notes;
  for (const auto& input : inputs_)
    if (const InputChange change = input->change(); change != InputChange::None) notes.push_back({input->path(), change});
  if (!notes.empty()) mayReplace = false;

  Result r;
  struct stat folderNow {}, folderHeld {};
  if (tempName_.empty() || descriptor() < 0) {
    r = failed(EBADF);
  } else if (::stat(folder_.c_str(), &folderNow) != 0 || fstat(folderFd_, &folderHeld) != 0 ||
             folderNow.st_dev != folderHeld.st_dev || folderNow.st_ino != folderHeld.st_ino) {
    // The folder was moved or removed: the result goes nowhere, and the temporary file goes from
    // wherever the folder is now.
    r = failed(FileError{FileProblem::FolderMoved, 0, folder_});
  } else if (!mayReplace && stood_) {
    giveUp();
    r.outcome = OutputOutcome::KeptExisting;
    r.kept = Kept::Degraded;
  } else if (!flush()) {
    r = failed(writeErrno());
  } else {
    // What stands under the name now decides: the file that stood, unchanged in kind and
    // protection, is replaced; any other file stays.
    struct stat now {};
    const bool standing = ::fstatat(folderFd_, name_.c_str(), &now, 0) == 0;
    if (standing && stood_ && !stampOf(now).sameFile(stoodStamp_)) {
      giveUp();
      r.outcome = OutputOutcome::KeptExisting;
      r.kept = Kept::Replaced;
    } else if (standing && stood_ &&
               (replaceProblemAt(folderFd_, name_) != FileProblem::None ||
                (hasWriteBits(mode_) && !hasWriteBits(now.st_mode)))) {
      giveUp();
      r.outcome = OutputOutcome::KeptExisting;
      r.kept = Kept::Protected;
    } else {
      // A file that vanished during the run is not replaced, nor is one that appeared.
      r = putInPlace(standing && stood_);
    }
  }
  r.inputs = std::move(notes);
  return r;
}

bool OutputFile::takeAttributes() {
  // The extended attributes, the ACL among them (system.posix_acl_access).
  std::vector<char> names(4096);
  ssize_t listed;
  while ((listed = ::listxattr(target_.c_str(), names.data(), names.size())) < 0 && errno == ERANGE) {
    const ssize_t needed = ::listxattr(target_.c_str(), nullptr, 0);
    if (needed < 0) return false;
    names.resize(static_cast<size_t>(needed) + 1);
  }
  if (listed < 0) return errno == ENOTSUP;  // a file system without them: there is nothing to keep
  std::vector<char> value;
  for (ssize_t at = 0; at < listed;) {
    const char* attribute = names.data() + at;
    at += static_cast<ssize_t>(std::char_traits<char>::length(attribute)) + 1;
    ssize_t size = ::getxattr(target_.c_str(), attribute, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size));
    size = ::getxattr(target_.c_str(), attribute, value.data(), value.size());
    if (size < 0 || ::fsetxattr(descriptor(), attribute, value.data(), static_cast<size_t>(size), 0) != 0) return false;
  }
  // Owner and group: the temporary file is the user's, in the user's group (or the folder's).
  struct stat mine {};
  if (fstat(descriptor(), &mine) != 0) return false;
  const uid_t uid = mine.st_uid == uid_ ? static_cast<uid_t>(-1) : uid_;
  const gid_t gid = mine.st_gid == gid_ ? static_cast<gid_t>(-1) : gid_;
  if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) && fchown(descriptor(), uid, gid) != 0) return false;
  return true;
}

OutputFile::Result OutputFile::putInPlace(bool replaces) {
  if (replaces && (inPlace_ || !takeAttributes())) return writeInPlace();
  // Stamped while the file is still the owner's to write: a read-only replacement takes its mode
  // only afterwards. Its kind comes after the old file's attributes, which it replaces.
  stampMacInfo(tempPath(), macType_, macCreator_);
  if (replaces && fchmod(descriptor(), mode_) != 0) return failed(errno);
  // Its bytes reach the disk before it takes the name: a crash could otherwise leave the name
  // holding an empty file, where a good one stood or where the next run refuses to write.
  if ((replaces || !partOfSet_) && fsync(descriptor()) != 0) return failed(errno);
  if (!closeDescriptor()) return failed(errno);
  Result r;
  const int renamed = replaces ? (::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) == 0 ? 0 : errno)
                               : renameNoReplace(folderFd_, tempName_, name_);
  struct stat standing {};
  if (renamed == EEXIST && !replaces && ::fstatat(folderFd_, name_.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(standing.st_mode))
    return failed(EISDIR);
  if (renamed == EEXIST && !replaces) {
    // A file appeared under the name during the run: it stays.
    giveUp();
    r.outcome = OutputOutcome::KeptExisting;
    r.kept = Kept::Appeared;
    return r;
  }
  // The folder refuses the rename: the file's own permissions may well allow writing.
  if (renamed == EACCES || renamed == EPERM) return failed(FileError{FileProblem::FolderNotWritable, renamed, folder_});
  if (renamed != 0) return failed(renamed);
  tempName_.clear();
  if (replaces) fsync(folderFd_);
  r.outcome = OutputOutcome::Written;
  // A sidecar left beside the name from a Mac file would otherwise tell an older type.
  if (!stampSidecarMacInfo(target_, macType_, macCreator_)) noteSidecar(r);
  return r;
}

void OutputFile::noteSidecar(Result& r) const {
  r.sidecar = folder_ + "/._" + name_;
  r.sidecarError = ::access(r.sidecar.c_str(), W_OK) != 0 ? FileError{FileProblem::ReadOnlyFile, errno}
                                                          : FileError{FileProblem::Other, 0};
}

OutputFile::Result OutputFile::writeInPlace() {
  const int64_t size = length();
  // The whole result is on the disk before a byte of the old file changes: a crash during the copy
  // leaves it there, beside the file.
  if (fsync(descriptor()) != 0) return failed(errno);
  const int fd = ::openat(folderFd_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return failed(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !stampOf(st).sameFile(stoodStamp_)) {
    ::close(fd);
    Result r;
    giveUp();
    r.outcome = OutputOutcome::KeptExisting;
    r.kept = Kept::Replaced;
    return r;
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
  if (::close(fd) != 0 && e == 0) e = errno;
  Result r;
  r.inPlace = true;
  if (e != 0) {
    // The old file is damaged now; the complete result stays in the temporary file, for the user
    // to put in its place.
    r.outcome = OutputOutcome::Failed;
    r.error = fileErrorOf(e);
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
