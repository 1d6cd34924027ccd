#include "platform/io/readablefile.h"

#include <fcntl.h>
#include <sys/stat.h>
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

int openReadableFile(const std::string& path, int64_t& length, FileProblem* problem) {
  FileProblem ignored;
  FileProblem& why = problem ? *problem : ignored;
  why = FileProblem::None;
  // Looked at first: opening a device can already act on it (a tape rewinds, a modem dials).
  if ((why = typeProblem(path)) != FileProblem::None) return -1;
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come, and the
  // application would hang on its event thread.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = problemAt(path, errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    why = FileProblem::Other;
  } else {
    why = problemOfMode(st.st_mode);
  }
  if (why != FileProblem::None) {
    ::close(fd);
    return -1;
  }
  // A regular file reads the same blocking or not; clearing the flag keeps the readers plain.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  length = static_cast<int64_t>(st.st_size);
  return fd;
}

FileProblem readableFileProblem(const std::string& path) {
  if (FileProblem why = typeProblem(path); why != FileProblem::None) return why;
  if (access(path.c_str(), R_OK) != 0) return problemOfErrno(errno);
  return FileProblem::None;
}

}  // namespace wendrake
