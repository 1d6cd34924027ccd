// Where the benchmarks keep their files: on a memory file system where the machine has one with room
// for them, on /tmp otherwise. Every result is flushed to the disk before it takes its name; on a
// disk that flush costs as much as an engine's whole run, the same for any writer, and would measure
// the disk rather than the engines the ratios compare with their yardsticks.
//
// Each run keeps them in folders of its own, made for it and removed with all they hold when it
// ends: two runs side by side (two builds' benchmarks, say) would otherwise write, and at their end
// delete, each other's inputs.
#pragma once

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wendrake::bench {

// The folders this run made. The list is never destroyed: its removal at exit is registered while
// the list is being made, and so would run after a destructor of the list.
inline std::vector<std::string>& runFolders() {
  static auto* folders = [] {
    auto* made = new std::vector<std::string>;
    std::atexit([] {
      std::error_code ec;
      for (const std::string& folder : runFolders()) std::filesystem::remove_all(folder, ec);
    });
    return made;
  }();
  return *folders;
}

// A new folder of this run's own in `parent`. Without it, the benchmark has nowhere to work.
inline std::string makeRunFolder(const std::string& parent) {
  std::string folder = parent + "/wendrake-bench-XXXXXX";
  if (!mkdtemp(folder.data())) {
    std::fprintf(stderr, "cannot make a folder in %s: %s\n", parent.c_str(), std::strerror(errno));
    std::exit(1);
  }
  runFolders().push_back(folder);
  return folder;
}

inline const std::string& benchFolder() {
  static const std::string folder = [] {
    struct statvfs fs {};
    constexpr unsigned long long kRoom = 2ull << 30;  // the largest benchmark keeps well under a GiB
    if (statvfs("/dev/shm", &fs) == 0 && access("/dev/shm", W_OK) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kRoom)
      return makeRunFolder("/dev/shm");
    return makeRunFolder("/tmp");
  }();
  return folder;
}

// The benchmark file `name`.
inline std::string benchFile(const std::string& name) { return benchFolder() + "/" + name; }

// A folder on the disk, beside the build, for work whose cost is its flushes: what a user pays for
// them on a disk is what such a benchmark measures.
inline const std::string& diskFolder() {
  static const std::string folder = [] {
    std::filesystem::create_directories(WENDRAKE_BENCH_DISK_FOLDER);
    return makeRunFolder(WENDRAKE_BENCH_DISK_FOLDER);
  }();
  return folder;
}

// The disk a path lies on, as /proc/self/mountinfo tells it: the device, its file system, and whether
// it is mounted with `discard` (each freed block trimmed at once, which a flush then waits for).
struct Disk {
  std::string device = "an unknown device";
  std::string type = "an unknown file system";
  bool discard = false;
  std::string text() const {
    return device + " (" + type + (discard ? ", mounted with discard" : ", mounted without discard") + ")";
  }
};
inline Disk diskOf(const std::string& path) {
  std::error_code ec;
  const std::string real = std::filesystem::weakly_canonical(path, ec).string();
  // A mount point in the table writes a blank and a few other bytes as \ooo.
  auto unescaped = [](const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
      if (field[i] == '\\' && i + 3 < field.size()) {
        text += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        text += field[i];
      }
    }
    return text;
  };
  Disk disk;
  size_t longest = 0;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    const auto dash = std::find(parts.begin(), parts.end(), "-");
    if (parts.size() < 5 || dash == parts.end() || parts.end() - dash < 3) continue;
    const std::string mountPoint = unescaped(parts[4]);
    const bool under = real == mountPoint || mountPoint == "/" ||
                       (real.rfind(mountPoint, 0) == 0 && real.size() > mountPoint.size() && real[mountPoint.size()] == '/');
    if (!under || mountPoint.size() < longest) continue;
    longest = mountPoint.size();
    disk.type = dash[1];
    disk.device = dash[2];
    const std::string options = "," + parts[5] + "," + dash[3] + ",";
    disk.discard = options.find(",discard,") != std::string::npos;
  }
  return disk;
}

}  // namespace wendrake::bench
