#include "platform/macres/appledouble.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/io/binarystream.h"
#include "platform/io/outputfile.h"
#include "platform/macres/bigendian.h"

namespace wendrake::appledouble {

using bigendian::get16;
using bigendian::get32;

uint64_t maxEntrySize(uint32_t id) {
  switch (id) {
    case kResourceForkEntry:
      return kMaxResourceForkSize;
    case kFinderInfoEntry:
      return kMaxFinderInfoEntrySize;
    default:
      return kMaxOtherEntrySize;
  }
}

SidecarState AppleDouble::readEntries(const std::string& bytes, uint64_t fileLength, std::vector<Entry>& entries) {
  if (bytes.size() < kHeaderSize || get32(bytes, 0) != kMagic) return SidecarState::Damaged;
  if (fileLength > kMaxSidecarSize) return SidecarState::TooLarge;
  const uint64_t count = get16(bytes, 24);
  const uint64_t descriptorsEnd = kHeaderSize + count * kDescriptorSize;
  if (descriptorsEnd > fileLength || descriptorsEnd > bytes.size()) return SidecarState::Damaged;
  entries.clear();
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + static_cast<size_t>(i) * kDescriptorSize;
    const Entry e{get32(bytes, at), get32(bytes, at + 4), get32(bytes, at + 8), at};
    // A claim is held against the file's own length before any bound: a few damaged bytes that
    // name gigabytes are damage, not a sidecar too large to read.
    if (e.offset + e.length > fileLength) return SidecarState::Damaged;
    entries.push_back(e);
  }
  // Entries that share bytes with the descriptors or with each other are damage: rewriting one of
  // them would change the other.
  std::vector<Entry> filled;
  for (const Entry& e : entries)
    if (e.length > 0) filled.push_back(e);
  std::sort(filled.begin(), filled.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  uint64_t firstFree = descriptorsEnd;
  for (const Entry& e : filled) {
    if (e.offset < firstFree) return SidecarState::Damaged;
    firstFree = e.offset + e.length;
  }
  for (const Entry& e : entries)
    if (e.length > maxEntrySize(e.id)) return SidecarState::TooLarge;
  return SidecarState::Good;
}

std::optional<AppleDouble> AppleDouble::parse(std::string bytes, SidecarState* state) {
  AppleDouble ad;
  const SidecarState found = readEntries(bytes, bytes.size(), ad.entries_);
  if (state) *state = found;
  if (found != SidecarState::Good) return std::nullopt;
  ad.bytes_ = std::move(bytes);
  return ad;
}

const AppleDouble::Entry* AppleDouble::find(uint32_t id) const {
  for (const auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

std::string AppleDouble::entry(uint32_t id) const {
  const Entry* e = find(id);
  return e ? bytes_.substr(e->offset, e->length) : std::string();
}

void AppleDouble::storeDescriptor(const Entry& e) {
  bigendian::put(bytes_, e.descriptorAt + 4, 4, static_cast<uint32_t>(e.offset));
  bigendian::put(bytes_, e.descriptorAt + 8, 4, static_cast<uint32_t>(e.length));
}

bool AppleDouble::finderInfoFrom(uint64_t offset, const Entry& e) const {
  for (const Entry& o : entries_)
    if (&o != &e && o.id == kFinderInfoEntry && o.length > 0 && o.offset >= offset) return true;
  return false;
}

bool AppleDouble::replace(uint32_t id, const std::string& data) {
  const Entry* found = find(id);
  if (!found || data.size() > maxEntrySize(id)) return false;
  Entry& e = entries_[static_cast<size_t>(found - entries_.data())];
  const uint64_t size = bytes_.size();
  const uint64_t oldEnd = e.offset + e.length;
  // An empty entry may be said to lie anywhere, even among the descriptors or inside another entry,
  // which its new bytes must not go into.
  bool liesInside = e.offset < kHeaderSize + entries_.size() * kDescriptorSize;
  for (const Entry& o : entries_)
    if (o.offset < e.offset && e.offset < o.offset + o.length) liesInside = true;
  if (!liesInside && data.size() <= e.length && oldEnd < size) {
    bytes_.replace(e.offset, data.size(), data);
  } else if (liesInside || (data.size() > e.length && finderInfoFrom(oldEnd, e))) {
    if (size + data.size() > kMaxSidecarSize) return false;
    e.offset = size;
    bytes_ += data;
  } else {
    // Resized where it lies: the old bytes go, so the bound counts the entry once.
    if (size - e.length + data.size() > kMaxSidecarSize) return false;
    bytes_.replace(e.offset, e.length, data);
    for (Entry& o : entries_) {
      if (&o == &e || o.offset < oldEnd) continue;
      o.offset = o.offset - e.length + data.size();
      storeDescriptor(o);
    }
  }
  e.length = data.size();
  storeDescriptor(e);
  return true;
}

bool AppleDouble::setFinderInfo(const std::string& info) {
  const Entry* e = find(kFinderInfoEntry);
  if (!e || e->length < kFinderInfoSize || info.size() != kFinderInfoSize) return false;
  bytes_.replace(e->offset, kFinderInfoSize, info);
  return true;
}

std::string sidecarPath(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "._" + path;
  return path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

std::optional<AppleDouble> readSidecar(const std::string& path, SidecarState* state) {
  SidecarState ignored;
  SidecarState& found = state ? *state : ignored;
  found = SidecarState::Absent;
  auto in = BinaryStream::openForReading(sidecarPath(path));
  if (!in) return std::nullopt;
  const auto length = static_cast<uint64_t>(in->length());
  // The header, then the descriptors it counts, which the file must hold; no entry is read before
  // every descriptor has been checked against the file's length and the bounds.
  std::string bytes = in->read(kHeaderSize);
  if (bytes.size() == kHeaderSize && get32(bytes, 0) == kMagic && length <= kMaxSidecarSize) {
    const uint64_t descriptorsEnd = kHeaderSize + uint64_t{get16(bytes, 24)} * kDescriptorSize;
    if (descriptorsEnd <= length) bytes += in->read(static_cast<size_t>(descriptorsEnd - kHeaderSize));
  }
  std::vector<AppleDouble::Entry> entries;
  found = AppleDouble::readEntries(bytes, length, entries);
  if (found != SidecarState::Good) return std::nullopt;
  // Within the bounds: the whole file, whose every byte a rewrite keeps. A sidecar is rewritten in
  // its own place: one saved anew within a tick of its times is told by its bytes.
  in->keepContentCheck();
  bytes += in->read(static_cast<size_t>(length - bytes.size()));
  if (bytes.size() != length) {
    found = SidecarState::Absent;  // cut short while it was read
    return std::nullopt;
  }
  auto parsed = AppleDouble::parse(std::move(bytes), &found);
  if (parsed) parsed->source_ = in->inputState();
  return parsed;
}

OutputFile::Result writeSidecar(const std::string& path, const AppleDouble& sidecar,
                                std::shared_ptr<const InputState> readFirst) {
  OutputFile::Result refused;
  auto out = OutputFile::create(sidecarPath(path), std::string(), std::string(), &refused.error);
  if (!out) {
    struct stat st {};
    refused.fileStands = ::lstat(sidecarPath(path).c_str(), &st) == 0;
    return refused;
  }
  out->addInput(sidecar.source());
  out->addInput(std::move(readFirst));
  out->write(sidecar.bytes());
  return out->replace();
}

}  // namespace wendrake::appledouble
