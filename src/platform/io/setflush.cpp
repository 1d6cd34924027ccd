#include "platform/io/setflush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace wendrake {

namespace {

// The folders the files lie in, each once.
std::vector<std::string> foldersOf(const std::vector<std::string>& files) {
  std::vector<std::string> folders;
  for (const std::string& file : files) {
    const size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  }
  return folders;
}

// Calls `flush` with a descriptor of each folder; 0, or the first error number.
int withEachFolder(const std::vector<std::string>& files, const std::function<int(int)>& flush) {
  int error = 0;
  for (const std::string& folder : foldersOf(files)) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int e = fd < 0 ? errno : flush(fd);
    if (fd >= 0) ::close(fd);
    if (error == 0) error = e;
  }
  return error;
}

}  // namespace

int flushFileSystemsOf(const std::vector<std::string>& files) {
  std::vector<dev_t> flushed;
  return withEachFolder(files, [&](int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return errno;
    if (std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end()) return 0;
    flushed.push_back(st.st_dev);
    return syncfs(fd) == 0 ? 0 : errno;
  });
}

void flushFoldersOf(const std::vector<std::string>& files) {
  withEachFolder(files, [](int fd) { return fsync(fd) == 0 ? 0 : errno; });
}

}  // namespace wendrake
