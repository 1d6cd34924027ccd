/*
 * Keeps the registered file kinds in one static vector, at most one entry per name: add replaces
 * an entry of the same name, and release removes it. find returns pointers into that vector, so a
 * later add, release or clear may leave them dangling. admits checks a path against each kind
 * named in a filter.
 */
#include "platform/io/filekinds.h"

#include <algorithm>
#include <cctype>

#include "platform/io/macinfo.h"

namespace wendrake::filekinds {

namespace {
std::vector<FileKind>& registry() {
  static std::vector<FileKind> kinds;
  return kinds;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    // Empty parts are dropped: "a;;b" gives a and b, and an empty text gives no parts, so an empty
    // filter admits every file.
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}
}  // namespace

void add(const FileKind& kind) {
  auto& kinds = registry();
  auto it = std::find_if(kinds.begin(), kinds.end(), [&](const FileKind& k) { return k.name == kind.name; });
  if (it != kinds.end()) *it = kind; else kinds.push_back(kind);
}

const FileKind* find(const std::string& name) {
  for (const auto& k : registry())
    if (k.name == name) return &k;
  return nullptr;
}

std::vector<FileKind> all() { return registry(); }

void release(const std::string& name) {
  auto& kinds = registry();
  kinds.erase(std::remove_if(kinds.begin(), kinds.end(), [&](const FileKind& k) { return k.name == name; }),
              kinds.end());
}

void clear() { registry().clear(); }

std::vector<std::string> splitFilter(const std::string& filter) { return split(filter, ';'); }

bool admits(const std::string& filter, const std::string& path) {
  auto names = splitFilter(filter);
  if (names.empty()) return true;
  std::string lowerPath = lower(path);
  MacInfo info;
  bool infoRead = false;
  for (const auto& name : names) {
    if (name == "special/any") return true;
    const FileKind* kind = find(name);
    if (!kind) continue;
    for (const auto& ext : split(kind->extensions, ';')) {
      std::string e = lower(ext);
      // The extension must be a proper suffix, compared in lower case: "/x/PIC.TGA" matches
      // ".tga", but a path that is only ".tga" does not.
      if (lowerPath.size() > e.size() && lowerPath.compare(lowerPath.size() - e.size(), e.size(), e) == 0)
        return true;
    }
    // The Mac info is read at most once per call, and only after a known kind's extensions failed
    // to match.
    if (!infoRead) {
      info = readMacInfo(path);
      infoRead = true;
    }
    if (!info.type.empty() && info.type == kind->macType) return true;
  }
  return false;
}

}  // namespace wendrake::filekinds
