#include "platform/io/outputfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Makes a rename in `folder` durable. A file system that cannot sync a folder has nothing to do.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

// The longest name the folder's file system takes.
size_t longestName(const std::string& folder) {
  errno = 0;
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// Creates a temporary file in `folder` with a short fixed name, so that it fits beside a target
// whose name is as long as the file system allows. A new output is created with the mode a plain
// new file gets (the kernel applies the umask and a folder's default permissions); one that is to
// replace a file is private until it takes that file's permissions at its finish.
int createTemporary(const std::string& folder, bool replaces, std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::minstd_rand next(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".wendrake-";
    for (int i = 0; i < 6; ++i) name += kLetters[next() % (sizeof kLetters - 1)];
    path = folder + "/" + name;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Renames `from` to `to` unless a file stands at `to`: 0 when renamed, EEXIST when a file stands
// there, another error number when the rename failed.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  // Nor hard links (a FAT stick): the nearest the system allows.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

OutputFile::OutputFile(int fd, std::string tempPath, std::string target)
    : BinaryStream(fd, 0, target), temp_(std::move(tempPath)), target_(std::move(target)) {}

OutputFile::~OutputFile() { giveUp(); }

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, const std::string& macType,
                                               const std::string& macCreator, FileError* error) {
  FileError ignored;
  FileError& why = error ? *error : ignored;
  why = {};
  auto refuse = [&](FileProblem problem, int number) -> std::unique_ptr<OutputFile> {
    why = {problem, number};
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
  struct stat existing {};
  const bool stood = ::stat(target.c_str(), &existing) == 0;
  if (!stood && errno != ENOENT) return refuse(problemOfErrno(errno), errno);
  if (stood && S_ISDIR(existing.st_mode)) return refuse(FileProblem::Folder, EISDIR);
  if (stood && !S_ISREG(existing.st_mode)) return refuse(FileProblem::NotAFile, 0);
  // A rename needs only the folder's permission, so a file the user protected would be replaced
  // unless it is refused here.
  if (stood && ::access(target.c_str(), W_OK) != 0) {
    const int number = errno;
    return refuse(number == EROFS ? FileProblem::ReadOnlyDisk : FileProblem::ReadOnlyFile, number);
  }
  // The temporary name is short, so a name too long would fail only at the rename, after the run.
  if (nameOf(target).size() > longestName(folder)) return refuse(FileProblem::NameTooLong, ENAMETOOLONG);

  std::string tempPath;
  const int fd = createTemporary(folder, stood, tempPath);
  if (fd < 0) return refuse(problemOfErrno(errno), errno);
  auto out = std::unique_ptr<OutputFile>(new OutputFile(fd, tempPath, target));
  out->stood_ = stood;
  out->mode_ = stood ? existing.st_mode & 07777 : 0;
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

void OutputFile::addInput(const BinaryStream& input) {
  for (const Input& known : inputs_)
    if (known.end == input.end_) return;
  inputs_.push_back({input.path(), input.end_});
}

OutputFile::Result OutputFile::replace() { return finish(true); }

OutputFile::Result OutputFile::neverReplace() { return finish(false); }

void OutputFile::giveUp() {
  closeDescriptor();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

OutputFile::Result OutputFile::failed(int error) {
  giveUp();
  Result r;
  r.outcome = OutputOutcome::Failed;
  r.error = fileErrorOf(error);
  return r;
}

OutputFile::Result OutputFile::finish(bool mayReplace) {
  std::vector<std::string> endedEarly;
  for (const Input& input : inputs_)
    if (input.end->ended()) endedEarly.push_back(input.path);
  if (!endedEarly.empty()) mayReplace = false;
  Result r;
  if (temp_.empty() || descriptor() < 0) {
    r = failed(EBADF);
  } else if (!mayReplace && stood_) {
    giveUp();
    r.outcome = OutputOutcome::KeptExisting;
  } else if (!flush()) {
    r = failed(writeErrno());
  } else {
    r = putInPlace(mayReplace);
  }
  r.endedEarly = std::move(endedEarly);
  return r;
}

OutputFile::Result OutputFile::putInPlace(bool mayReplace) {
  const bool replaces = mayReplace && stood_;
  // Stamped while the file is still the owner's to write: a read-only replacement takes its mode
  // only afterwards.
  stampMacInfo(temp_, macType_, macCreator_);
  if (replaces && fchmod(descriptor(), mode_) != 0) return failed(errno);
  // Only a file that replaces another needs its bytes on the disk before the rename: otherwise a
  // crash could leave the name holding an empty file where a good one stood.
  if (replaces && fsync(descriptor()) != 0) return failed(errno);
  if (!closeDescriptor()) return failed(errno);
  Result r;
  const int renamed =
      mayReplace ? (::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : errno) : renameNoReplace(temp_, target_);
  if (renamed == EEXIST && !mayReplace) {
    // A file appeared under the name during the run: it stays.
    giveUp();
    r.outcome = OutputOutcome::KeptExisting;
    return r;
  }
  if (renamed != 0) return failed(renamed);
  temp_.clear();
  if (replaces) syncFolder(folderOf(target_));
  // A sidecar left beside the name from a Mac file would otherwise tell an older type.
  stampSidecarMacInfo(target_, macType_, macCreator_);
  r.outcome = OutputOutcome::Written;
  return r;
}

}  // namespace wendrake
