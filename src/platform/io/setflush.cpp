#include "platform/io/setflush.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/io/outputfile.h"
#include "platform/io/readablefile.h"

namespace wendrake {

namespace {

// Flushes the file system of the folder `folderFd` through one of the files `names` in it; 0, or the
// error number of the last try.
int syncThroughEntries(int folderFd, const std::vector<std::string>& names) {
  int error = EBADF;
  for (const std::string& name : names) {
    // Opened for reading or, where the user may only write it, for writing.
    const int fd = openRegularAt(folderFd, name, {O_RDONLY, O_WRONLY});
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error == 0 || error != EBADF) break;
  }
  return error;
}

// Whether a folder's own flush could not be taken (a held descriptor, a file system that does not
// flush folders), so its file system is flushed instead.
bool flushesOtherwise(int error) { return error == EBADF || error == EINVAL; }

}  // namespace

BatchFlush::BatchFlush(const std::vector<const OutputFile*>& files) {
  for (const OutputFile* file : files) {
    const int fd = file->descriptor();
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
      if (error_ == 0) error_ = fd < 0 ? EBADF : errno;
      continue;
    }
    auto fileSystem = std::find_if(fileSystems_.begin(), fileSystems_.end(),
                                   [&](const FileSystem& known) { return known.device == st.st_dev; });
    if (fileSystem == fileSystems_.end()) {
      // Held past the names, which close the temporary files' own descriptors.
      const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (held < 0 && error_ == 0) error_ = errno;
      fileSystem = fileSystems_.insert(fileSystems_.end(), {st.st_dev, held});
    }
    if (std::none_of(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.fd == file->folderFd_; }))
      folders_.push_back({file->folderFd_, file->folder_, size_t(fileSystem - fileSystems_.begin())});
  }
}

BatchFlush::~BatchFlush() {
  for (const FileSystem& fileSystem : fileSystems_)
    if (fileSystem.held >= 0) ::close(fileSystem.held);
}

int BatchFlush::flushFiles() {
  if (error_ != 0) return error_;
  for (const FileSystem& fileSystem : fileSystems_)
    if (syncfs(fileSystem.held) != 0) return errno;
  return 0;
}

int BatchFlush::flushNames(std::string* folder, bool* throughFileSystem) {
  std::vector<bool> flushed(fileSystems_.size(), false);
  for (const Folder& f : folders_) {
    int e = fsync(f.fd) == 0 ? 0 : errno;
    const bool otherwise = e != 0 && flushesOtherwise(e);
    if (otherwise) {
      if (flushed[f.fileSystem]) continue;
      e = syncfs(fileSystems_[f.fileSystem].held) == 0 ? 0 : errno;
      flushed[f.fileSystem] = e == 0;
    }
    if (e != 0) {
      if (folder) *folder = f.path;
      if (throughFileSystem) *throughFileSystem = otherwise;
      return e;
    }
  }
  return 0;
}

int flushFolder(int folderFd, const std::string& name, bool* throughFileSystem) {
  if (throughFileSystem) *throughFileSystem = false;
  if (fsync(folderFd) == 0) return 0;
  if (!flushesOtherwise(errno)) return errno;
  if (throughFileSystem) *throughFileSystem = true;
  return syncThroughEntries(folderFd, {name});
}

int64_t descriptorsToSpare() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const int64_t most =
      limit.rlim_cur == RLIM_INFINITY ? int64_t{1} << 20 : static_cast<int64_t>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
  int64_t open = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds))
      if (entry->d_name[0] != '.') ++open;
    closedir(fds);
    --open;  // the listing's own
  } else {
    // Without /proc, each number up to the limit is asked (a few thousand calls, once per set).
    for (int fd = 0; fd < std::min<int64_t>(most, 1 << 16); ++fd)
      if (fcntl(fd, F_GETFD) != -1) ++open;
  }
  return std::max<int64_t>(0, most - open);
}

}  // namespace wendrake
