// Where the benchmarks keep their files: on a memory file system where the machine has one with room
// for them, on /tmp otherwise. Every result is flushed to the disk before it takes its name; on a
// disk that flush costs as much as an engine's whole run, the same for any writer, and would measure
// the disk rather than the engines the ratios compare with their yardsticks.
#pragma once

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace wendrake::bench {

inline const std::string& benchFolder() {
  static const std::string folder = [] {
    struct statvfs fs {};
    constexpr unsigned long long kRoom = 2ull << 30;  // the largest benchmark keeps well under a GiB
    if (statvfs("/dev/shm", &fs) == 0 && access("/dev/shm", W_OK) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kRoom)
      return std::string("/dev/shm");
    return std::string("/tmp");
  }();
  return folder;
}

// The benchmark file `name`.
inline std::string benchFile(const std::string& name) { return benchFolder() + "/wendrake-bench-" + name; }

// A folder on the disk, beside the build, for work whose cost is its flushes: what a user pays for
// them on a disk is what such a benchmark measures.
inline const std::string& diskFolder() {
  static const std::string folder = [] {
    std::filesystem::create_directories(WENDRAKE_BENCH_DISK_FOLDER);
    return std::string(WENDRAKE_BENCH_DISK_FOLDER);
  }();
  return folder;
}

}  // namespace wendrake::bench
