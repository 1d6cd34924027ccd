// Files for tests: a fresh temporary folder per test, and whole-file reads and writes.
#pragma once

#include <cstdint>
#include <string>

namespace wendrake::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Makes the file `length` bytes long without writing them: a sparse file of gigabytes costs no disk,
// but a reader that takes it whole reads and allocates every byte.
void makeSparse(const std::string& path, int64_t length);
// The bytes this process has read from files so far (the system's count, /proc/self/io "rchar");
// -1 where the system does not say.
int64_t bytesReadSoFar();

// What tells a file left alone from one rewritten or replaced: its inode, length and modification
// time.
struct FileState {
  uint64_t inode = 0;
  int64_t length = -1;
  int64_t modifiedNs = 0;
  bool operator==(const FileState&) const = default;
};
FileState fileState(const std::string& path);

// Sets (or clears) the chattr flags of a file or folder (FS_IMMUTABLE_FL, FS_APPEND_FL); false where the
// file system or the user's rights refuse.
bool setFileFlags(const std::string& path, int flags);

// A sentence as it reads where it follows another one in a text: its first letter raised.
std::string raised(std::string sentence);
// Whether `text` ends with the sentences `tail`: the whole text, or after other sentences, where `tail`
// begins with its first letter raised.
bool endsWithSaid(const std::string& text, const std::string& tail);

// What the run's account holds that is due (what a run's end would say besides its messages), in words;
// taking it, as a message that shows it does.
std::string takeDueWords();

}  // namespace wendrake::test
