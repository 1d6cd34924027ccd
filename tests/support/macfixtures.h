// Mac files as they arrive from a Mac, built by hand here and independently of our own writers: a
// classic resource fork and the AppleDouble sidecar that carries it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wendrake::test {

inline void putBE(std::string& s, int size, uint64_t v) {
  for (int i = size - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct ForkResource {
  std::string type;
  int16_t id;
  std::string name;  // empty: none
  uint8_t attributes;
  std::string data;
};

// A resource fork: data from byte 256 (stored last resource first, so nothing may rely on data
// lying in map order), the map after it, the reserved header bytes filled with `reservedByte`.
inline std::string resourceFork(const std::vector<ForkResource>& resources, char reservedByte = '\x5A') {
  std::vector<std::string> types;
  std::map<std::string, std::vector<size_t>> byType;
  for (size_t i = 0; i < resources.size(); ++i) {
    if (!byType.count(resources[i].type)) types.push_back(resources[i].type);
    byType[resources[i].type].push_back(i);
  }
  std::string data;
  std::vector<uint64_t> dataAt(resources.size());
  for (size_t i = resources.size(); i-- > 0;) {
    dataAt[i] = data.size();
    putBE(data, 4, resources[i].data.size());
    data += resources[i].data;
  }
  std::string typeList, refs, names;
  putBE(typeList, 2, types.size() - 1);
  const uint64_t refsStart = 2 + 8 * types.size();
  for (const auto& t : types) {
    typeList += t;
    putBE(typeList, 2, byType[t].size() - 1);
    putBE(typeList, 2, refsStart + refs.size());
    for (size_t i : byType[t]) {
      const auto& r = resources[i];
      putBE(refs, 2, static_cast<uint16_t>(r.id));
      if (r.name.empty()) {
        putBE(refs, 2, 0xFFFF);
      } else {
        putBE(refs, 2, names.size());
        putBE(names, 1, r.name.size());
        names += r.name;
      }
      putBE(refs, 1, r.attributes);
      putBE(refs, 3, dataAt[i]);
      putBE(refs, 4, 0);
    }
  }
  std::string header;
  const uint64_t mapAt = 256 + data.size();
  const uint64_t mapLength = 28 + typeList.size() + refs.size() + names.size();
  putBE(header, 4, 256);
  putBE(header, 4, mapAt);
  putBE(header, 4, data.size());
  putBE(header, 4, mapLength);
  std::string map = header + std::string(6, '\0');
  putBE(map, 2, 0x0080);  // fork attributes
  putBE(map, 2, 28);
  putBE(map, 2, 28 + typeList.size() + refs.size());
  return header + std::string(240, reservedByte) + data + map + typeList + refs + names;
}

struct SidecarEntry {
  uint32_t id;
  std::string data;
};

// An AppleDouble file with the entries in the given order, laid out back to back after the
// descriptors, as a Mac writes "._name".
inline std::string appleDouble(const std::vector<SidecarEntry>& entries) {
  std::string out;
  putBE(out, 4, 0x00051607);
  putBE(out, 4, 0x00020000);
  out += "Mac OS X        ";
  putBE(out, 2, entries.size());
  uint64_t at = out.size() + 12 * entries.size();
  for (const auto& e : entries) {
    putBE(out, 4, e.id);
    putBE(out, 4, at);
    putBE(out, 4, e.data.size());
    at += e.data.size();
  }
  for (const auto& e : entries) out += e.data;
  return out;
}

// The Finder-info entry as a Mac writes it on foreign volumes: type, creator, flags, the rest of the
// 32 bytes, then its block of extended attributes (here a stand-in whose bytes must survive).
inline std::string finderInfo(const std::string& type, const std::string& creator) {
  std::string info = type + creator;
  putBE(info, 2, 0x0100);  // Finder flags
  info += std::string(22, '\0');
  info += std::string(2, '\0') + "ATTR" + std::string(30, '\x11');
  return info;
}

}  // namespace wendrake::test
