// The AppleDouble sidecar: where a Mac file's resource fork and Finder info travel on volumes and in
// archives that hold data forks only. The Mac writes it beside the file as "._name" (on FAT and
// network volumes, and into tar and zip archives), and reads it back when the file returns.
//
// Layout, every number big-endian: magic 0x00051607, version, 16 filler bytes, the entry count
// (16 bits), then one 12-byte descriptor per entry (id, offset from the start of the file, length).
// Entries we do not own are kept byte for byte, and so is every byte between and behind the
// entries. The Finder-info entry also keeps its place: the Mac keeps extended attributes inside it,
// addressed by offsets from the start of the file.
//
// A sidecar is read only within what its format allows (the bounds below): a "._name" that is
// longer, or whose descriptors claim an entry larger than its kind can be, is left alone, never
// read whole, so a sparse file of gigabytes costs nothing. A claim is held against the file's own
// length first: descriptors that name bytes the file does not have are damage, however large.
// Within the bounds the whole file is read, as rewriting it keeps every byte we do not own.
//
// A typical update:
//   auto sidecar = readSidecar(path);                 // nullopt: no sidecar, or not a usable one
//   if (sidecar && sidecar->has(kResourceForkEntry)) {
//     sidecar->replace(kResourceForkEntry, newFork);
//     writeSidecar(path, *sidecar);                   // temporary file renamed into place
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/outputfile.h"

namespace wendrake::appledouble {

constexpr uint32_t kMagic = 0x00051607;
constexpr uint32_t kResourceForkEntry = 2;
constexpr uint32_t kFinderInfoEntry = 9;
// Type (4 bytes), creator (4 bytes), then the Finder's flags and location.
constexpr size_t kFinderInfoSize = 32;
constexpr size_t kHeaderSize = 26;
constexpr size_t kDescriptorSize = 12;

// The bounds of a sidecar, per entry and whole.
// The Resource Manager addresses a fork with 24-bit offsets: no fork passes 16 MiB.
constexpr uint64_t kMaxResourceForkSize = uint64_t{16} << 20;
// 32 bytes of Finder info, then the extended attributes the Mac keeps behind them (a quarantine
// flag, where the file came from, a tag or two: a few kilobytes). A mebibyte is ample room for
// them and still refuses a length that only damage gives.
constexpr uint64_t kMaxFinderInfoEntrySize = uint64_t{1} << 20;
// Every other entry the format defines (real name, comment, icons, dates, file info, ids) holds a
// few hundred bytes at most; an entry of an unknown kind is held to the same bound.
constexpr uint64_t kMaxOtherEntrySize = uint64_t{64} << 10;
// The whole file: the largest fork and Finder info, and a mebibyte for the header, the
// descriptors (at most 65535 x 12 bytes), the other entries and any bytes between and after them.
constexpr uint64_t kMaxSidecarSize = kMaxResourceForkSize + kMaxFinderInfoEntrySize + (uint64_t{1} << 20);
// The bound of an entry of kind `id`.
uint64_t maxEntrySize(uint32_t id);

// What a look at a sidecar found.
enum class SidecarState {
  Absent,    // no sidecar, or one that cannot be read (whole)
  Good,
  Damaged,   // no AppleDouble header, or entries that lie outside the file or share bytes
  TooLarge,  // longer than its format allows, or an entry larger than its kind can be
};

class AppleDouble {
 public:
  // nullopt unless `bytes` begin with the AppleDouble magic and every entry lies inside them, apart
  // from the descriptors and from every other entry, within the bounds above. `state`, when given,
  // tells what refused them (Damaged or TooLarge), or Good.
  static std::optional<AppleDouble> parse(std::string bytes, SidecarState* state = nullptr);

  bool has(uint32_t id) const { return find(id) != nullptr; }
  // The bytes of the first entry of `id`; empty when there is none.
  std::string entry(uint32_t id) const;
  // Gives an existing entry new bytes. Every other entry, and every byte outside the entries, keeps
  // its bytes. New bytes that fit the entry's room stay in it, and everything else where it lies.
  // Otherwise the entry is resized where it lies and what follows it moves along (its descriptors
  // with it), so its old bytes are not kept; only where the Finder-info entry follows, which must
  // keep its place, does the entry move to the end of the file, its old room left as it was.
  // False when there is no such entry, or the entry or the file would pass its bound: no sidecar is
  // written that would not be read back.
  bool replace(uint32_t id, const std::string& data);
  // Overwrites the first 32 bytes of the Finder-info entry (whatever follows them stays); false
  // when the sidecar has no Finder-info entry of that size.
  bool setFinderInfo(const std::string& info);

  const std::string& bytes() const { return bytes_; }
  // What the stream that read the sidecar noted of it: a rewrite of the sidecar goes over it only
  // while it is still the file that was read.
  std::shared_ptr<const InputState> source() const { return source_; }

 private:
  friend std::optional<AppleDouble> readSidecar(const std::string& path, SidecarState* state);

  struct Entry {
    uint32_t id;
    uint64_t offset;
    uint64_t length;
    size_t descriptorAt;  // where its descriptor lies in bytes_
  };
  // Reads and checks the descriptors at the start of `bytes` (all of them, where the file of
  // `fileLength` bytes has room for them) without reading any entry: Good, Damaged or TooLarge.
  static SidecarState readEntries(const std::string& bytes, uint64_t fileLength, std::vector<Entry>& entries);
  const Entry* find(uint32_t id) const;
  // Whether a Finder-info entry with bytes lies at or behind `offset`, other than `e`.
  bool finderInfoFrom(uint64_t offset, const Entry& e) const;
  void storeDescriptor(const Entry& e);

  std::string bytes_;
  std::vector<Entry> entries_;
  std::shared_ptr<const InputState> source_;
};

// "._name" beside the file of `path`.
std::string sidecarPath(const std::string& path);
// The sidecar of the file at `path`; nullopt when there is none, it cannot be read, it is damaged,
// or it passes the bounds above, which `state` (when given) tells. Reads its header and descriptors
// first, and the rest only when they lie within the file and the bounds.
std::optional<AppleDouble> readSidecar(const std::string& path, SidecarState* state = nullptr);
// Replaces the sidecar of `path` through a temporary file renamed into place. What the output
// object said comes back, with the system's reason when it failed (the old sidecar then stays as
// it was); a sidecar that cannot even be created gives Failed with the reason of its refusal. The
// old sidecar is replaced only while it is still the file `sidecar` was read from (and, where
// given, the one `readFirst` was read from): one another program wrote meanwhile stays.
OutputFile::Result writeSidecar(const std::string& path, const AppleDouble& sidecar,
                                std::shared_ptr<const InputState> readFirst = nullptr);

}  // namespace wendrake::appledouble
