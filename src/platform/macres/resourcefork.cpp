/*
 * Reads and writes a classic resource fork kept in the resource-fork entry of an AppleDouble
 * sidecar. parse reads the header, then the map's type list and each type's references, checking
 * every offset against the data or map length before reading it. It copies each resource's data
 * and name into Type and Resource values, and keeps the reserved header and map bytes for build.
 * build lays the data out from byte 256, then the map (type list, references, names), and writes
 * one header at the fork's start and again at the map's start. openResourceFork parses the
 * sidecar's fork and records the sidecar's source; saveResourceFork reads the sidecar again, puts
 * build's bytes into it and writes it only over that unchanged source.
 */
#include "platform/macres/resourcefork.h"

#include "platform/io/fileitem.h"
#include "platform/macres/appledouble.h"
#include "platform/macres/bigendian.h"

namespace wendrake {

namespace {
using bigendian::append;
using bigendian::get16;
using bigendian::get32;

constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kReservedEnd = 256;  // the system's and the application's header bytes end here
constexpr uint64_t kMapHeaderSize = 28;  // header copy, reserved, attributes, two list offsets
constexpr uint64_t kTypeSize = 8;
constexpr uint64_t kReferenceSize = 12;
constexpr uint16_t kNoName = 0xFFFF;
constexpr uint64_t kMaxDataOffset = 0xFFFFFF;  // three bytes
constexpr uint64_t kMaxMapOffset = 0xFFFF;

// Counts are stored less one; 0xFFFF stands for none.
uint64_t storedCount(uint16_t v) { return (uint64_t{v} + 1) & 0xFFFF; }
}  // namespace

// Zeroed reserved bytes (240 in the header, 6 in the map), so building an empty fork has something
// to write in their place.
ResourceFork::ResourceFork() : reserved_(kReservedEnd - kHeaderSize, '\0'), mapReserved_(6, '\0') {}

std::optional<ResourceFork> ResourceFork::parse(const std::string& bytes) {
  const uint64_t size = bytes.size();
  if (size < kHeaderSize) return std::nullopt;
  const uint64_t dataAt = get32(bytes, 0), mapAt = get32(bytes, 4);
  const uint64_t dataLength = get32(bytes, 8), mapLength = get32(bytes, 12);
  // Fields are 32-bit, so these sums cannot overflow in 64 bits. A map of at least 28 bytes keeps
  // the reads at mapAt + 16 through mapAt + 27 inside the bytes.
  if (dataAt + dataLength > size || mapAt + mapLength > size || mapLength < kMapHeaderSize) return std::nullopt;

  ResourceFork fork;
  // A fork shorter than 256 bytes yields a short substring; the resize below pads it with zeros to
  // 240 bytes.
  fork.reserved_ = bytes.substr(kHeaderSize, kReservedEnd - kHeaderSize);
  fork.reserved_.resize(kReservedEnd - kHeaderSize, '\0');
  fork.mapReserved_ = bytes.substr(mapAt + 16, 6);
  fork.attributes_ = get16(bytes, mapAt + 22);
  const uint64_t typeList = get16(bytes, mapAt + 24), nameList = get16(bytes, mapAt + 26);
  // Offsets within the map, checked against the map's length before each read.
  auto inMap = [&](uint64_t at, uint64_t count) { return at + count <= mapLength; };
  if (!inMap(typeList, 2)) return std::nullopt;
  // Stored 0 gives one type; stored 0xFFFF wraps to 0, an empty list.
  const uint64_t typeCount = storedCount(get16(bytes, mapAt + typeList));
  if (!inMap(typeList + 2, typeCount * kTypeSize)) return std::nullopt;

  for (uint64_t t = 0; t < typeCount; ++t) {
    const uint64_t at = typeList + 2 + t * kTypeSize;
    Type type{bytes.substr(mapAt + at, 4), {}};
    const uint64_t count = storedCount(get16(bytes, mapAt + at + 4));
    // Reference lists are addressed from the type list's start, not the map's.
    const uint64_t references = typeList + get16(bytes, mapAt + at + 6);
    if (!inMap(references, count * kReferenceSize)) return std::nullopt;
    for (uint64_t r = 0; r < count; ++r) {
      const uint64_t ref = mapAt + references + r * kReferenceSize;
      Resource res;
      res.id = static_cast<int16_t>(get16(bytes, ref));
      const uint16_t nameOffset = get16(bytes, ref + 2);
      res.attributes = static_cast<uint8_t>(bytes[ref + 4]);
      const uint64_t dataOffset = bigendian::get(bytes, ref + 5, 3);
      // The 4-byte length must lie inside the data first, and then the bytes it claims.
      if (dataOffset + 4 > dataLength) return std::nullopt;
      const uint64_t length = get32(bytes, dataAt + dataOffset);
      if (dataOffset + 4 + length > dataLength) return std::nullopt;
      res.data = bytes.substr(dataAt + dataOffset + 4, length);
      if (nameOffset != kNoName) {
        // Name offsets count from the name list; the length byte is checked before the bytes it
        // announces.
        const uint64_t name = nameList + nameOffset;
        if (!inMap(name, 1)) return std::nullopt;
        const uint64_t nameLength = static_cast<uint8_t>(bytes[mapAt + name]);
        if (!inMap(name + 1, nameLength)) return std::nullopt;
        res.name = bytes.substr(mapAt + name + 1, nameLength);
      }
      type.resources.push_back(std::move(res));
    }
    fork.types_.push_back(std::move(type));
  }
  return fork;
}

std::optional<std::string> ResourceFork::build() const {
  std::string out(kReservedEnd, '\0');
  out.replace(kHeaderSize, reserved_.size(), reserved_);

  // Data, and what the map needs to know about it.
  std::vector<uint64_t> dataOffsets;
  uint64_t typeCount = 0, referenceCount = 0;
  for (const auto& type : types_) {
    if (type.resources.empty()) continue;
    ++typeCount;
    for (const auto& res : type.resources) {
      // Offset of this resource's length field from the data's start. The reference stores it in
      // three bytes, and the whole fork must stay within the sidecar's fork bound.
      const uint64_t offset = out.size() - kReservedEnd;
      if (offset > kMaxDataOffset || out.size() + 4 + res.data.size() > appledouble::kMaxResourceForkSize)
        return std::nullopt;
      dataOffsets.push_back(offset);
      append(out, 4, static_cast<uint32_t>(res.data.size()));
      out += res.data;
      ++referenceCount;
    }
  }
  const uint64_t dataLength = out.size() - kReservedEnd;
  const uint64_t mapAt = out.size();
  // The name list follows the map header, the count, the type entries and all references. For
  // example, one type with three resources gives 28 + 2 + 8 + 36 = 74. It must fit the map's
  // 16-bit offset.
  const uint64_t nameList = kMapHeaderSize + 2 + typeCount * kTypeSize + referenceCount * kReferenceSize;
  if (nameList > kMaxMapOffset || mapAt > UINT32_MAX) return std::nullopt;

  std::string map(kMapHeaderSize, '\0');
  map.replace(16, 6, mapReserved_);
  bigendian::put(map, 22, 2, attributes_);
  // The type list starts right after the 28-byte map header.
  bigendian::put(map, 24, 2, kMapHeaderSize);
  bigendian::put(map, 26, 2, static_cast<uint32_t>(nameList));
  append(map, 2, static_cast<uint32_t>(typeCount - 1));  // 0xFFFF when there are none
  std::string references, names;
  // The first reference list follows the count and every type entry. With two types it lies at 2 +
  // 16 = 18; if the first holds three resources, the second's lies at 18 + 36 = 54.
  uint64_t referencesAt = 2 + typeCount * kTypeSize;
  size_t next = 0;
  for (const auto& type : types_) {
    if (type.resources.empty()) continue;
    map += type.code;
    append(map, 2, static_cast<uint32_t>(type.resources.size() - 1));
    append(map, 2, static_cast<uint32_t>(referencesAt));
    for (const auto& res : type.resources) {
      append(references, 2, static_cast<uint16_t>(res.id));
      if (res.name) {
        // An offset of 0xFFFF would read back as no name, so the name list must start each name
        // below it.
        if (names.size() >= kNoName) return std::nullopt;
        append(references, 2, static_cast<uint32_t>(names.size()));
        append(names, 1, static_cast<uint32_t>(res.name->size()));
        names += *res.name;
      } else {
        append(references, 2, kNoName);
      }
      append(references, 1, res.attributes);
      append(references, 3, static_cast<uint32_t>(dataOffsets[next++]));
      // The reserved four bytes are written as zero.
      append(references, 4, 0);
    }
    referencesAt += type.resources.size() * kReferenceSize;
  }
  map += references;
  map += names;
  if (out.size() + map.size() > appledouble::kMaxResourceForkSize) return std::nullopt;

  std::string header;
  append(header, 4, static_cast<uint32_t>(kReservedEnd));
  append(header, 4, static_cast<uint32_t>(mapAt));
  append(header, 4, static_cast<uint32_t>(dataLength));
  append(header, 4, static_cast<uint32_t>(map.size()));
  // The same 16-byte header heads both the fork and its map.
  out.replace(0, kHeaderSize, header);
  map.replace(0, kHeaderSize, header);
  return out + map;
}

ResourceFork::Resource* ResourceFork::findResource(const std::string& type, int16_t id) {
  for (auto& t : types_) {
    // Matches the exact code, so a three-letter type only finds what add padded to "xyz " if the
    // caller pads it too.
    if (t.code != type) continue;
    for (auto& res : t.resources)
      if (res.id == id) return &res;
  }
  return nullptr;
}

std::string ResourceFork::get(const std::string& type, int16_t id) const {
  const Resource* res = findResource(type, id);
  return res ? res->data : std::string();
}

void ResourceFork::add(const std::string& data, const std::string& type, int16_t id, const std::string& name) {
  // Codes are cut or space-padded to four bytes: "STR" becomes "STR ".
  std::string code = type.substr(0, 4);
  code.resize(4, ' ');
  const std::string shortName = name.substr(0, 255);
  if (Resource* res = findResource(code, id)) {
    res->data = data;
    // Assigned even when empty, so a replaced resource always has a name afterwards, never none.
    res->name = shortName;
    return;
  }
  Type* target = nullptr;
  // Where several types share the code, the last one gets the new resource.
  for (auto& t : types_)
    if (t.code == code) target = &t;
  if (!target) {
    types_.push_back(Type{code, {}});
    target = &types_.back();
  }
  target->resources.push_back(Resource{id, 0, shortName, data});
}

std::optional<ResourceFork> openResourceFork(const std::string& path, appledouble::SidecarState* state) {
  // Preset so that a missing file or a folder reports Absent; readSidecar sets it otherwise.
  if (state) *state = appledouble::SidecarState::Absent;
  FileItem file(path);
  if (!file.exists() || file.isFolder()) return std::nullopt;
  auto sidecar = appledouble::readSidecar(file.absolutePath(), state);
  if (!sidecar) return std::nullopt;
  std::string bytes = sidecar->entry(appledouble::kResourceForkEntry);
  // A sidecar with no fork entry and one with an empty entry both give nullopt.
  if (bytes.empty()) return std::nullopt;
  auto fork = ResourceFork::parse(bytes);
  if (fork) fork->setSource(sidecar->source());
  return fork;
}

ForkSave saveResourceFork(const std::string& path, const ResourceFork& fork) {
  ForkSave save;
  const std::string absolute = FileItem(path).absolutePath();
  auto sidecar = appledouble::readSidecar(absolute);
  // No sidecar or fork entry is created: saving needs one that already holds a fork.
  if (!sidecar || !sidecar->has(appledouble::kResourceForkEntry)) {
    save.status = ForkSave::Status::NoFork;
    return save;
  }
  auto bytes = fork.build();
  // replace refuses growth past the entry's or the file's bound, which counts as TooLarge like an
  // oversized build.
  if (!bytes || !sidecar->replace(appledouble::kResourceForkEntry, *bytes)) {
    save.status = ForkSave::Status::TooLarge;
    return save;
  }
  // The fork's own source guards the write as well, so a sidecar changed since the fork was opened
  // is left in place.
  save.output = appledouble::writeSidecar(absolute, *sidecar, fork.source());
  save.status = save.output.outcome == OutputOutcome::Written ? ForkSave::Status::Written : ForkSave::Status::NotWritten;
  return save;
}

}  // namespace wendrake
