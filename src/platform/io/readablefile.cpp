#include "platform/io/readablefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wendrake {

int openReadableFile(const std::string& path, int64_t& length) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  length = static_cast<int64_t>(st.st_size);
  return fd;
}

}  // namespace wendrake
