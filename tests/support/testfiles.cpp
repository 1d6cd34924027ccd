/*
 * Provides the file helpers tests share: a unique temporary folder made by mkdtemp and removed
 * whole when destroyed, whole-file binary reads and writes, sparse files by truncation, chattr
 * flags set by ioctl, the process's read count from /proc/self/io, and a file's inode, length and
 * nanosecond modification time.
 */
#include "support/testfiles.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/io/runaccount.h"

namespace wendrake::test {

std::string raised(std::string sentence) {
  // The cast to unsigned char keeps toupper defined for bytes above 127; "saved." becomes
  // "Saved.".
  if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  return sentence;
}

bool endsWithSaid(const std::string& text, const std::string& tail) {
  // For example, "Opened. Saved." ends with tail "saved." because it ends with " Saved.".
  return text == tail || text.ends_with(" " + raised(tail));
}

std::string takeDueWords() {
  RunAccount::Reading due;
  std::string words = due.words();
  // The words are read first, then marked said.
  due.said();
  return words;
}

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/wendrake-test-XXXXXX";
  // mkdtemp rewrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // The error_code form keeps the destructor from throwing when removal fails.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

bool setFileFlags(const std::string& path, int flags) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

void makeSparse(const std::string& path, int64_t length) {
  if (truncate(path.c_str(), static_cast<off_t>(length)) != 0) throw std::runtime_error("truncate failed: " + path);
}

int64_t bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

FileState fileState(const std::string& path) {
  struct stat st {};
  // This stat passes through the hooked stat, so a wholeSecondTimes hook can zero the nanoseconds;
  // a failed stat gives the default state, whose length is -1.
  if (stat(path.c_str(), &st) != 0) return {};
  // For example, 5 seconds and 250 nanoseconds give 5000000250.
  return {static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace wendrake::test
