#include "platform/io/setflush.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/io/readablefile.h"

namespace wendrake {

namespace {

struct FolderOfFiles {
  std::string path;
  std::vector<std::string> names;
};

// The folders the files lie in, each once, with the names of its files.
std::vector<FolderOfFiles> foldersOf(const std::vector<std::string>& files) {
  std::vector<FolderOfFiles> folders;
  for (const std::string& file : files) {
    const size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    auto at = std::find_if(folders.begin(), folders.end(), [&](const FolderOfFiles& f) { return f.path == folder; });
    if (at == folders.end()) at = folders.insert(folders.end(), {std::move(folder), {}});
    at->names.push_back(std::move(name));
  }
  return folders;
}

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

// Calls `flush` with a descriptor of each folder and its files' names: opened for reading where it
// can be, else held (O_PATH) for a folder the user may not list; 0, or the first error number
// (`where` gets that folder's path).
int withEachFolder(const std::vector<std::string>& files, std::string* where,
                   const std::function<int(int, const std::vector<std::string>&)>& flush) {
  int error = 0;
  for (const FolderOfFiles& folder : foldersOf(files)) {
    int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(folder.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int e = fd < 0 ? errno : flush(fd, folder.names);
    if (fd >= 0) ::close(fd);
    if (error == 0 && e != 0) {
      error = e;
      if (where) *where = folder.path;
    }
  }
  return error;
}

// Whether a folder's own flush could not be taken (a held descriptor, a file system that does not
// flush folders), so its file system is flushed instead.
bool flushesOtherwise(int error) { return error == EBADF || error == EINVAL; }

}  // namespace

int flushFileSystemsOf(const std::vector<std::string>& files) {
  std::vector<dev_t> flushed;
  return withEachFolder(files, nullptr, [&](int fd, const std::vector<std::string>& names) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return errno;
    if (std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end()) return 0;
    flushed.push_back(st.st_dev);
    if (syncfs(fd) == 0) return 0;
    return errno == EBADF ? syncThroughEntries(fd, names) : errno;
  });
}

int flushFoldersOf(const std::vector<std::string>& files, std::string* folder) {
  return withEachFolder(files, folder, [](int fd, const std::vector<std::string>& names) {
    if (fsync(fd) == 0) return 0;
    return flushesOtherwise(errno) ? syncThroughEntries(fd, names) : errno;
  });
}

int flushFolder(int folderFd, const std::string& name) {
  if (fsync(folderFd) == 0) return 0;
  return flushesOtherwise(errno) ? syncThroughEntries(folderFd, {name}) : errno;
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
