// The AppleDouble sidecar: where a Mac file's resource fork and Finder info travel on volumes and in
// archives that hold data forks only. The Mac writes it beside the file as "._name" (on FAT and
// network volumes, and into tar and zip archives), and reads it back when the file returns.
//
// Layout, every number big-endian: magic 0x00051607, version, 16 filler bytes, the entry count
// (16 bits), then one 12-byte descriptor per entry (id, offset from the start of the file, length).
// Entries we do not own are kept byte for byte and where they lie: the Mac keeps extended
// attributes inside the Finder-info entry, addressed by offsets from the start of the file.
//
// A typical update:
//   auto sidecar = readSidecar(path);                 // nullopt: no sidecar, or not AppleDouble
//   if (sidecar && sidecar->has(kResourceForkEntry)) {
//     sidecar->replace(kResourceForkEntry, newFork);
//     writeSidecar(path, *sidecar);                   // temporary file renamed into place
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wendrake::appledouble {

constexpr uint32_t kMagic = 0x00051607;
constexpr uint32_t kResourceForkEntry = 2;
constexpr uint32_t kFinderInfoEntry = 9;
// Type (4 bytes), creator (4 bytes), then the Finder's flags and location.
constexpr size_t kFinderInfoSize = 32;
constexpr size_t kHeaderSize = 26;
constexpr size_t kDescriptorSize = 12;

class AppleDouble {
 public:
  // nullopt unless `bytes` begin with the AppleDouble magic and every entry lies inside them, apart
  // from the descriptors and from every other entry.
  static std::optional<AppleDouble> parse(std::string bytes);

  bool has(uint32_t id) const { return find(id) != nullptr; }
  // The bytes of the first entry of `id`; empty when there is none.
  std::string entry(uint32_t id) const;
  // Gives an existing entry new bytes. Every other entry keeps its bytes and its place: an entry
  // that nothing follows is resized where it lies, one that fits stays in place, any other moves
  // to the end of the file. False when there is no such entry or the file would pass 4 GiB.
  bool replace(uint32_t id, const std::string& data);
  // Overwrites the first 32 bytes of the Finder-info entry (whatever follows them stays); false
  // when the sidecar has no Finder-info entry of that size.
  bool setFinderInfo(const std::string& info);

  const std::string& bytes() const { return bytes_; }

 private:
  struct Entry {
    uint32_t id;
    uint64_t offset;
    uint64_t length;
    size_t descriptorAt;  // where its descriptor lies in bytes_
  };
  const Entry* find(uint32_t id) const;
  void storeDescriptor(const Entry& e);

  std::string bytes_;
  std::vector<Entry> entries_;
};

// "._name" beside the file of `path`.
std::string sidecarPath(const std::string& path);
// The sidecar of the file at `path`; nullopt when there is none, it cannot be read, or it is not
// AppleDouble.
std::optional<AppleDouble> readSidecar(const std::string& path);
// Replaces the sidecar of `path` through a temporary file renamed into place; false when that
// failed (the old sidecar then stays as it was).
bool writeSidecar(const std::string& path, const AppleDouble& sidecar);

}  // namespace wendrake::appledouble
