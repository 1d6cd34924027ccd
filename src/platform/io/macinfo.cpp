#include "platform/io/macinfo.h"

#include <sys/xattr.h>

#include <array>
#include <cstring>

namespace wendrake {

namespace {
// The name under which file servers for Macs keep the 32-byte Finder info on Linux file systems.
constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";
using FinderInfo = std::array<char, 32>;

FinderInfo readFinderInfo(const std::string& path) {
  FinderInfo info{};
  ssize_t n = getxattr(path.c_str(), kFinderInfo, info.data(), info.size());
  if (n != static_cast<ssize_t>(info.size())) info.fill(0);
  return info;
}

void put4(FinderInfo& info, size_t at, const std::string& code) {
  for (size_t i = 0; i < 4; ++i) info[at + i] = i < code.size() ? code[i] : ' ';
}

std::string get4(const FinderInfo& info, size_t at) {
  bool empty = true;
  for (size_t i = 0; i < 4; ++i) empty = empty && info[at + i] == 0;
  return empty ? std::string() : std::string(info.data() + at, 4);
}
}  // namespace

void stampMacInfo(const std::string& path, const std::string& type, const std::string& creator) {
  if (type.empty() && creator.empty()) return;
  FinderInfo info = readFinderInfo(path);
  if (!type.empty()) put4(info, 0, type);
  if (!creator.empty()) put4(info, 4, creator);
  setxattr(path.c_str(), kFinderInfo, info.data(), info.size(), 0);
}

void setMacCreator(const std::string& path, const std::string& creator) {
  stampMacInfo(path, std::string(), creator);
}

MacInfo readMacInfo(const std::string& path) {
  FinderInfo info = readFinderInfo(path);
  return MacInfo{get4(info, 0), get4(info, 4)};
}

}  // namespace wendrake
