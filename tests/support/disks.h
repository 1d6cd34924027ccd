// Disks made for a test: a small memory file system that fills up, and a disk that refuses writes.
// Each is mounted while it lives and taken down when it goes, whatever the test did; where the
// machine does not allow it (mounts and loop devices take root's rights), it says why, for the test to
// skip saying so.
#pragma once

#include <cstdint>
#include <string>

namespace wendrake::test {

// A memory file system (tmpfs) of `size` ("4m") mounted at `at`, a folder it makes (with the folders
// above it).
class SmallDisk {
 public:
  SmallDisk(const std::string& at, const std::string& size);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& path() const { return at_; }
  int error() const { return error_; }
  // The bytes still free on it.
  int64_t free() const;

 private:
  std::string at_;
  bool mounted_ = false;
  int error_ = 0;
};

// The room a file of `bytes` takes on a memory file system: whole pages.
inline int64_t roomOf(int64_t bytes) { return (bytes + 4095) / 4096 * 4096; }

// A disk that refuses writes, as a thin volume, a full server or a failing stick does: an ext2 file
// system of 4 KiB blocks, on a loop device whose backing file (64 MiB, sparse) lies on a memory file
// system of 8 MiB. Once that is full (fill()), the disk refuses every write into a block it has not
// held before, with an error that its flushes report, and holds what was written before as it was.
// Made under `folder` (the store and the mount point), mounted at root().
class FailingDisk {
 public:
  explicit FailingDisk(const std::string& folder);
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;
  // Empty where the disk is mounted; otherwise why it could not be made here.
  const std::string& unavailable() const { return unavailable_; }
  // Where its file system is mounted.
  const std::string& root() const { return root_; }
  // Flushes what was written so far to the disk, then fills its backing store: from now on it refuses
  // writes. False where it could not.
  bool fill();
  // Unmounts and mounts it again: what a restart finds. False where it could not.
  bool remount();

 private:
  SmallDisk store_;  // holds the backing file
  std::string root_;
  std::string device_;
  std::string unavailable_;
  bool attached_ = false;
  bool mounted_ = false;
};

}  // namespace wendrake::test
