#include "platform/macres/appledouble.h"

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

AppleDouble::Layout AppleDouble::readEntries(const std::string& bytes, uint64_t fileLength,
                                             std::vector<Entry>& entries) {
  if (bytes.size() < kHeaderSize || get32(bytes, 0) != kMagic) return Layout::Damaged;
  if (fileLength > kMaxSidecarSize) return Layout::TooLarge;
  const uint64_t count = get16(bytes, 24);
  const uint64_t descriptorsEnd = kHeaderSize + count * kDescriptorSize;
  if (descriptorsEnd > fileLength || descriptorsEnd > bytes.size()) return Layout::Damaged;
  entries.clear();
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + static_cast<size_t>(i) * kDescriptorSize;
    const Entry e{get32(bytes, at), get32(bytes, at + 4), get32(bytes, at + 8), at};
    if (e.length > maxEntrySize(e.id)) return Layout::TooLarge;
    if (e.offset + e.length > fileLength) return Layout::Damaged;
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
    if (e.offset < firstFree) return Layout::Damaged;
    firstFree = e.offset + e.length;
  }
  return Layout::Good;
}

std::optional<AppleDouble> AppleDouble::parse(std::string bytes, bool* tooLarge) {
  AppleDouble ad;
  const Layout layout = readEntries(bytes, bytes.size(), ad.entries_);
  if (tooLarge) *tooLarge = layout == Layout::TooLarge;
  if (layout != Layout::Good) return std::nullopt;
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

bool AppleDouble::replace(uint32_t id, const std::string& data) {
  const Entry* found = find(id);
  if (!found) return false;
  Entry& e = entries_[static_cast<size_t>(found - entries_.data())];
  bool nothingFollows = true;
  for (const auto& o : entries_)
    if (&o != &e && o.offset + o.length > e.offset) nothingFollows = false;
  // The descriptor block itself must not be overwritten either.
  if (e.offset < kHeaderSize + entries_.size() * kDescriptorSize) nothingFollows = false;
  if (data.size() > maxEntrySize(id)) return false;
  uint64_t at = e.offset;
  if (nothingFollows) {
    if (at + data.size() > kMaxSidecarSize) return false;
    bytes_.resize(at);
    bytes_ += data;
  } else if (data.size() <= e.length) {
    bytes_.replace(at, data.size(), data);
  } else {
    at = bytes_.size();
    if (at + data.size() > kMaxSidecarSize) return false;
    bytes_ += data;
  }
  e.offset = at;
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

std::optional<AppleDouble> readSidecar(const std::string& path, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  auto in = BinaryStream::openForReading(sidecarPath(path));
  if (!in) return std::nullopt;
  const auto length = static_cast<uint64_t>(in->length());
  // The header, then the descriptors it counts, which the file must hold; no entry is read before
  // every descriptor has been checked against the bounds.
  std::string bytes = in->read(kHeaderSize);
  if (bytes.size() == kHeaderSize && get32(bytes, 0) == kMagic && length <= kMaxSidecarSize) {
    const uint64_t descriptorsEnd = kHeaderSize + uint64_t{get16(bytes, 24)} * kDescriptorSize;
    if (descriptorsEnd <= length) bytes += in->read(static_cast<size_t>(descriptorsEnd - kHeaderSize));
  }
  std::vector<AppleDouble::Entry> entries;
  const AppleDouble::Layout layout = AppleDouble::readEntries(bytes, length, entries);
  if (tooLarge) *tooLarge = layout == AppleDouble::Layout::TooLarge;
  if (layout != AppleDouble::Layout::Good) return std::nullopt;
  // Within the bounds: the whole file, whose every byte a rewrite keeps.
  bytes += in->read(static_cast<size_t>(length - bytes.size()));
  if (bytes.size() != length) return std::nullopt;
  return AppleDouble::parse(std::move(bytes), tooLarge);
}

bool writeSidecar(const std::string& path, const AppleDouble& sidecar) {
  auto out = OutputFile::create(sidecarPath(path), std::string(), std::string());
  if (!out) return false;
  out->write(sidecar.bytes());
  return out->replace().outcome == OutputOutcome::Written;
}

}  // namespace wendrake::appledouble
