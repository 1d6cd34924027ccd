#include "platform/io/readablefile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace wendrake {

FileProblem problemOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return FileProblem::Missing;
    case ENOTDIR:
      return FileProblem::PathNotFolder;
    case EACCES:
    case EPERM:
      return FileProblem::NoPermission;
    case EROFS:
      return FileProblem::ReadOnlyDisk;
    case EISDIR:
      return FileProblem::Folder;
    case ELOOP:
      return FileProblem::LinkLoop;
    case ENAMETOOLONG:
      return FileProblem::NameTooLong;
    case ENXIO:
    case ENODEV:
      return FileProblem::NotAFile;
    case ENOSPC:
      return FileProblem::DiskFull;
    case EDQUOT:
      return FileProblem::QuotaExceeded;
    case EIO:
      return FileProblem::IOError;
    default:
      return FileProblem::Other;
  }
}

namespace {
FileProblem problemOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return FileProblem::Folder;
  if (!S_ISREG(mode)) return FileProblem::NotAFile;
  return FileProblem::None;
}

// Missing, or a link whose target is missing.
FileProblem missingProblem(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? FileProblem::DanglingLink : FileProblem::Missing;
}

// The problem of `error` from a call on `path`.
FileProblem problemAt(const std::string& path, int error) {
  const FileProblem why = problemOfErrno(error);
  return why == FileProblem::Missing ? missingProblem(path) : why;
}

// Why the item at `path`, looked at without opening it, is no regular file; None when it is one.
FileProblem typeProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return problemAt(path, errno);
  return problemOfMode(st.st_mode);
}
}  // namespace

FileStamp stampOf(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<int64_t>(st.st_size);
  s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.mode = static_cast<uint32_t>(st.st_mode & 07777);
  s.uid = static_cast<uint32_t>(st.st_uid);
  s.gid = static_cast<uint32_t>(st.st_gid);
  return s;
}

std::optional<FileStamp> stampOfDescriptor(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return std::nullopt;
  return stampOf(st);
}

std::optional<FileStamp> stampOfPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

namespace {
// Opens for reading the file a descriptor of no access (O_PATH) stands for: through /proc, which
// reaches that very file whatever its name names now; where /proc is missing, by the name, accepted
// only if it is still that file.
int reopenForReading(int pathFd, const std::string& path, const struct stat& looked) {
  const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
  int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fd;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
    ::close(fd);
    errno = ENXIO;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}
}  // namespace

int openReadableFile(const std::string& path, int64_t& length, FileProblem* problem, FileStamp* stamp) {
  FileProblem ignored;
  FileProblem& why = problem ? *problem : ignored;
  why = FileProblem::None;
  // Opening a device can already act on it (a tape rewinds, a modem dials), and opening a named
  // pipe waits for a writer: what the name stands for is looked at through a descriptor that opens
  // nothing, and only a regular file is then opened for reading, through that same descriptor.
  const int pathFd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathFd < 0) {
    why = problemAt(path, errno);
    return -1;
  }
  struct stat st {};
  why = fstat(pathFd, &st) != 0 ? problemOfErrno(errno) : problemOfMode(st.st_mode);
  int fd = -1;
  if (why == FileProblem::None) {
    fd = reopenForReading(pathFd, path, st);
    if (fd < 0) why = problemAt(path, errno);
  }
  ::close(pathFd);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = FileProblem::NotAFile;
    ::close(fd);
    return -1;
  }
  length = static_cast<int64_t>(st.st_size);
  if (stamp) *stamp = stampOf(st);
  return fd;
}

FileProblem readableFileProblem(const std::string& path) {
  if (FileProblem why = typeProblem(path); why != FileProblem::None) return why;
  if (access(path.c_str(), R_OK) != 0) return problemOfErrno(errno);
  return FileProblem::None;
}

int openRegularAt(int folderFd, const std::string& name, std::initializer_list<int> modes, bool followLink) {
  int held = folderFd;
  if (!name.empty()) held = ::openat(folderFd, name.c_str(), O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (held < 0) return -1;
  struct stat st {};
  int fd = -1;
  if (fstat(held, &st) == 0 && S_ISREG(st.st_mode)) {
    const std::string self = "/proc/self/fd/" + std::to_string(held);
    for (const int mode : modes) {
      fd = ::open(self.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0 || errno != EACCES) break;
    }
  } else {
    errno = EBADF;
  }
  const int e = errno;
  if (held != folderFd) ::close(held);
  errno = e;
  return fd;
}

namespace {
// The marks of a file open as `fd`, asked of the file itself; nothing where its file system keeps none,
// or where the descriptor opens nothing (O_PATH).
std::optional<FileProblem> marksOfOpenFile(int fd) {
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return std::nullopt;
  if (flags & FS_IMMUTABLE_FL) return FileProblem::Immutable;
  if (flags & FS_APPEND_FL) return FileProblem::AppendOnly;
  return FileProblem::None;
}

// The marks a statx look tells (none where its file system keeps none).
FileProblem marksOfStatx(const struct statx& st) {
  const uint64_t marks = st.stx_attributes_mask & st.stx_attributes;
  if (marks & STATX_ATTR_IMMUTABLE) return FileProblem::Immutable;
  if (marks & STATX_ATTR_APPEND) return FileProblem::AppendOnly;
  return FileProblem::None;
}

// The same through a descriptor that opens nothing (or, with `name`, of that file in the folder
// `pathFd`), asked of the regular file it stands for.
std::optional<FileProblem> marksThroughFile(int pathFd, const std::string& name, bool followLink) {
  const int fd = openRegularAt(pathFd, name, {O_RDONLY}, followLink);
  if (fd < 0) return std::nullopt;
  const std::optional<FileProblem> marks = marksOfOpenFile(fd);
  ::close(fd);
  return marks;
}
}  // namespace

std::optional<FileProblem> fileMarksAt(int folderFd, const std::string& name, bool followLink) {
  if (name.empty())
    if (auto marks = marksOfOpenFile(folderFd)) return marks;
  struct statx st {};
  const int flags = (name.empty() ? AT_EMPTY_PATH : followLink ? 0 : AT_SYMLINK_NOFOLLOW) | AT_STATX_SYNC_AS_STAT;
  if (::statx(folderFd, name.c_str(), flags, STATX_TYPE, &st) == 0) {
    // Marked so with chattr: a rename over such a file fails only at the end of the run, and in the
    // folder's name, unless it is refused by what it is.
    return marksOfStatx(st);
  }
  // A sandbox may refuse statx (older container profiles do): the file itself still tells.
  if (errno == ENOENT) return std::nullopt;
  return marksThroughFile(folderFd, name, followLink);
}

FileProblem replaceProblemAt(int folderFd, const std::string& name, int* error) {
  int ignored = 0;
  int& why = error ? *error : ignored;
  why = 0;
  auto cannotLook = [&](int e) {
    why = e;
    return problemOfErrno(e);
  };
  // A sandbox may refuse statx (older container profiles do): the marks are then asked of the file
  // itself, and where that fails too, the type and the access are still looked at; a look that cannot
  // look never says yes.
  const std::optional<FileProblem> marks = fileMarksAt(folderFd, name, true);
  struct stat st {};
  if (::fstatat(folderFd, name.c_str(), &st, 0) != 0) return errno == ENOENT ? FileProblem::None : cannotLook(errno);
  if (!S_ISREG(st.st_mode)) return FileProblem::None;
  if (marks && *marks != FileProblem::None) return *marks;
  // A rename needs only the folder's permission, so a file the user protected would be replaced
  // unless it is refused.
  if (::faccessat(folderFd, name.c_str(), W_OK, AT_EACCESS) == 0) return FileProblem::None;
  const int e = errno;
  switch (e) {
    case ENOENT:
      return FileProblem::None;
    case EROFS:
      why = e;
      return FileProblem::ReadOnlyDisk;
    case EACCES:
      why = e;
      return FileProblem::ReadOnlyFile;
    case EPERM:
      // What refuses writing to a file the user's permissions allow: a mark set since the first look.
      if (const auto now = fileMarksAt(folderFd, name, true); now && *now != FileProblem::None) {
        why = e;
        return *now;
      }
      return cannotLook(e);
    default:
      return cannotLook(e);
  }
}

FileProblem replaceProblem(const std::string& path, int* error) { return replaceProblemAt(AT_FDCWD, path, error); }

bool lookEndingWithMarks(int fd, struct stat& st, std::optional<FileProblem>& marks) {
  marks.reset();
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_mask & STATX_BASIC_STATS) == STATX_BASIC_STATS) {
    st = {};
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_blksize = sx.stx_blksize;
    st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    st.st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    st.st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    st.st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    constexpr uint64_t kMarks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if ((sx.stx_attributes_mask & kMarks) == kMarks) {
      marks = marksOfStatx(sx);
      return true;
    }
  } else if (::fstat(fd, &st) != 0) {
    return false;
  }
  marks = marksOfOpenFile(fd);
  return true;
}

}  // namespace wendrake
