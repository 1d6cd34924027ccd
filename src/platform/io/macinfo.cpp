/*
 * Reads and stamps a file's four-character Mac type and creator codes, which sit at offsets 0 and
 * 4 of the Finder info, kept in an extended attribute or in an AppleDouble sidecar. readFinderInfo
 * tries the attribute first, then the sidecar's Finder-info entry, and otherwise gives all zeros.
 * Stamping writes the attribute, then rewrites a sidecar only where one exists and its codes
 * change.
 */
#include "platform/io/macinfo.h"

#include <sys/xattr.h>

#include <array>
#include <cstring>

#include "platform/macres/appledouble.h"

namespace wendrake {

namespace {
// The name under which file servers for Macs keep the 32-byte Finder info on Linux file systems.
constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";
using FinderInfo = std::array<char, appledouble::kFinderInfoSize>;

bool readAttribute(const std::string& path, FinderInfo& info) {
  // A shorter attribute counts as missing: the read must fill the whole buffer.
  return getxattr(path.c_str(), kFinderInfo, info.data(), info.size()) == static_cast<ssize_t>(info.size());
}

bool readSidecarInfo(const std::optional<appledouble::AppleDouble>& sidecar, FinderInfo& info) {
  if (!sidecar) return false;
  std::string entry = sidecar->entry(appledouble::kFinderInfoEntry);
  if (entry.size() < info.size()) return false;
  std::memcpy(info.data(), entry.data(), info.size());
  return true;
}

FinderInfo readFinderInfo(const std::string& path) {
  FinderInfo info{};
  // A short attribute may have filled part of the buffer before the sidecar was tried, so a double
  // miss clears it.
  if (!readAttribute(path, info) && !readSidecarInfo(appledouble::readSidecar(path), info)) info.fill(0);
  return info;
}

void put4(FinderInfo& info, size_t at, const std::string& code) {
  if (code.empty()) return;
  // "ab" becomes 'a','b',' ',' '; a code longer than four is cut to its first four.
  for (size_t i = 0; i < 4; ++i) info[at + i] = i < code.size() ? code[i] : ' ';
}

std::string get4(const FinderInfo& info, size_t at) {
  bool empty = true;
  for (size_t i = 0; i < 4; ++i) empty = empty && info[at + i] == 0;
  // Only four zero bytes read as empty; four spaces stay a four-character code.
  return empty ? std::string() : std::string(info.data() + at, 4);
}
}  // namespace

std::optional<OutputFile::Result> stampMacInfo(const std::string& path, const std::string& type,
                                               const std::string& creator) {
  if (type.empty() && creator.empty()) return std::nullopt;
  FinderInfo info = readFinderInfo(path);
  put4(info, 0, type);
  put4(info, 4, creator);
  setxattr(path.c_str(), kFinderInfo, info.data(), info.size(), 0);
  // The sidecar is stamped whatever the attribute write did; its rewrite's result is what this
  // returns.
  return stampSidecarMacInfo(path, type, creator);
}

void stampMacInfoOn(int fd, const std::string& path, const std::string& type, const std::string& creator) {
  if (type.empty() && creator.empty()) return;
  FinderInfo info{};
  // The attribute is read through the descriptor; the sidecar of `path` is only read, never
  // written.
  if (fgetxattr(fd, kFinderInfo, info.data(), info.size()) != static_cast<ssize_t>(info.size()) &&
      !readSidecarInfo(appledouble::readSidecar(path), info))
    info.fill(0);
  put4(info, 0, type);
  put4(info, 4, creator);
  fsetxattr(fd, kFinderInfo, info.data(), info.size(), 0);
}

std::optional<OutputFile::Result> stampSidecarMacInfo(const std::string& path, const std::string& type,
                                                      const std::string& creator) {
  if (type.empty() && creator.empty()) return std::nullopt;
  auto sidecar = appledouble::readSidecar(path);
  FinderInfo info{};
  if (!readSidecarInfo(sidecar, info)) return std::nullopt;
  FinderInfo before = info;
  put4(info, 0, type);
  put4(info, 4, creator);
  // For example, a sidecar that already holds type "TEXT" stamped with "TEXT" is not rewritten.
  if (info == before) return std::nullopt;
  sidecar->setFinderInfo(std::string(info.data(), info.size()));
  return appledouble::writeSidecar(path, *sidecar);
}

std::optional<OutputFile::Result> setMacCreator(const std::string& path, const std::string& creator) {
  // The empty type leaves offsets 0 to 3 as they were read.
  return stampMacInfo(path, std::string(), creator);
}

MacInfo readMacInfo(const std::string& path) {
  FinderInfo info = readFinderInfo(path);
  return MacInfo{get4(info, 0), get4(info, 4)};
}

}  // namespace wendrake
