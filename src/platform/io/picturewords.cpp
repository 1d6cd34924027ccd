#include "platform/io/picturewords.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

namespace wendrake {

namespace {
// The large page of the processors we run on.
constexpr size_t kLargePage = size_t{2} << 20;
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
// A control group "limit" this high is the system's way of saying none (its largest page-aligned
// count).
constexpr int64_t kLimitMeansNone = int64_t{1} << 62;
// What a run needs beside the picture it holds, kept out of the memory a picture may take: a picture
// the look lets through must run to its end, not be ended by the system when the run's other needs
// come on top of it. A fixed part for what does not grow with the picture: the save dialog that
// opens between the look and the taking (some 5 MiB of the heap, besides the pages of the libraries
// it loads), the streams' buffers, the window's repaints, and the room the system needs to write the
// output's pages back instead of ending the process. And a share of the picture for what grows with
// it: the system's tables of the picture's pages (a 512th of it in small pages) and its bookkeeping
// of the pages read and written. Measured in control groups of 256 MiB to 2 GiB, a transposition
// without a window needed 2 to 6 MiB beyond its picture, and was ended with 1 MiB.
constexpr int64_t kRunMemory = int64_t{32} << 20;
constexpr int64_t kPictureShare = 64;  // a 64th of the picture

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number behind `key` in a text of "key number" lines (as /proc/meminfo, /proc/self/status and
// a control group's memory.stat have them), times `unit`; -1 where the text has no such line.
int64_t valueOf(const std::string& text, std::string_view key, int64_t unit) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, end - at);
    if (line.size() > key.size() && line.substr(0, key.size()) == key &&
        (line[key.size()] == ' ' || line[key.size()] == '\t')) {
      const long long value = std::strtoll(text.c_str() + at + key.size(), nullptr, 10);
      return value > kNoLimit / unit ? kNoLimit : value * unit;
    }
    at = end + 1;
  }
  return -1;
}

// A number alone in a file (a control group's limit or usage); kNoLimit where the file says "max"
// or holds none.
int64_t numberIn(const std::string& path) {
  const std::string text = fileText(path);
  if (text.empty() || text[0] < '0' || text[0] > '9') return kNoLimit;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return value >= kLimitMeansNone ? kNoLimit : value;
}

// What the memory control groups of this process still allow: for each group with a limit, from
// its own up to the top, the limit less what the group uses, its file cache (which it gives back
// when asked) counted as free.
int64_t controlGroupRoom() {
  int64_t room = kNoLimit;
  std::istringstream groups(fileText("/proc/self/cgroup"));
  for (std::string line; std::getline(groups, line);) {
    // "0::/path" for the unified hierarchy, "4:memory:/path" for a separate memory hierarchy.
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const bool unified = controllers.empty();
    if (!unified && ("," + controllers + ",").find(",memory,") == std::string::npos) continue;
    const std::string top = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
    std::string path = line.substr(second + 1);
    for (;;) {
      const std::string folder = top + (path == "/" ? "" : path);
      const int64_t limit = numberIn(folder + (unified ? "/memory.max" : "/memory.limit_in_bytes"));
      if (limit != kNoLimit) {
        const int64_t used = numberIn(folder + (unified ? "/memory.current" : "/memory.usage_in_bytes"));
        const int64_t cache =
            std::max<int64_t>(0, valueOf(fileText(folder + "/memory.stat"),
                                         unified ? "inactive_file" : "total_inactive_file", 1));
        if (used != kNoLimit) room = std::min(room, std::max<int64_t>(0, limit - used + std::min(cache, used)));
      }
      if (path.empty() || path == "/") break;
      const size_t slash = path.rfind('/');
      path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
  }
  return room;
}

// What a process limit (`resource`) leaves beside what the process holds of it (`heldKey` in
// /proc/self/status).
int64_t processLimitRoom(int resource, std::string_view heldKey, const std::string& status) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoLimit;
  const int64_t cur = limit.rlim_cur > static_cast<rlim_t>(kNoLimit) ? kNoLimit : static_cast<int64_t>(limit.rlim_cur);
  return std::max<int64_t>(0, cur - std::max<int64_t>(0, valueOf(status, heldKey, 1024)));
}

// The bytes the system can give this process now without taking them from other programs.
int64_t systemRoom() {
  int64_t room = kNoLimit;
  const std::string meminfo = fileText("/proc/meminfo");
  const int64_t available = valueOf(meminfo, "MemAvailable:", 1024);
  if (available >= 0) {
    room = available;
    const int64_t swap = valueOf(meminfo, "SwapFree:", 1024);
    if (swap > 0) room = swap > kNoLimit - room ? kNoLimit : room + swap;
  } else {
#ifdef _SC_AVPHYS_PAGES
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) room = pages > kNoLimit / pageSize ? kNoLimit : int64_t{pages} * pageSize;
#endif
  }
  room = std::min(room, controlGroupRoom());
  const std::string status = fileText("/proc/self/status");
  room = std::min(room, processLimitRoom(RLIMIT_DATA, "VmData:", status));
  room = std::min(room, processLimitRoom(RLIMIT_AS, "VmSize:", status));
  return room;
}
}  // namespace

PictureWords::PictureWords(size_t words) {
  const size_t bytes = words * sizeof(uint16_t);
  if (bytes < kLargePage) {
    // Too small for a large page: the heap serves it, uncleared.
    words_ = static_cast<uint16_t*>(std::malloc(bytes == 0 ? 1 : bytes));
  } else {
    // Placed at a large page's boundary, so that each whole large page of the picture can be one.
    // Only the pages the picture touches are ever taken: the room up to the next boundary stays
    // untouched.
    const size_t room = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    words_ = static_cast<uint16_t*>(std::aligned_alloc(kLargePage, room));
#ifdef MADV_HUGEPAGE
    // Advice only, and only for the whole large pages: the picture's last part takes small pages, and
    // where the system keeps large pages for itself, all of it does.
    if (words_ != nullptr && bytes / kLargePage > 0)
      madvise(words_, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
#endif
  }
  if (words_ == nullptr) throw std::bad_alloc();
}

PictureWords::~PictureWords() { std::free(words_); }

int64_t freePictureMemory() {
  const int64_t room = systemRoom();
  if (room == kNoLimit) return kNoLimit;
  // A picture of p bytes fits where p + p / 64 + the fixed part do.
  return std::max<int64_t>(0, room - kRunMemory) / (kPictureShare + 1) * kPictureShare;
}

}  // namespace wendrake
