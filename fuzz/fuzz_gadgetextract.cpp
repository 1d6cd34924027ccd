// A gadget archive (CC2 big-endian or CC3 little-endian, as the first choice byte asks) split into a
// TGA set, with a numbering gap the next two choose. The set must be the archive's entries as
// worked out here from the bytes alone: each "input-<id>-<number>.tga", top row first, an entry cut
// by the end (or lying past it) filled up with zeros as long as the zeros of the whole run stay
// within the archive's length, 1 MiB at least (the run stops at the first entry past that); nothing
// at all for a head that must be refused.
#include <algorithm>

#include "archives/gadgetarchive.h"
#include "archives/gadgettga.h"
#include "harness.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {

// Values as the file layer reads them in either byte order: bytes past the end count as 0.
uint32_t valueAt(const std::string& bytes, size_t at, size_t size, bool bigEndian) {
  uint32_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= byteAt(bytes, at + i) << (8 * (bigEndian ? size - 1 - i : i));
  return v;
}

std::string hexId(uint32_t id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03X", id);
  return digits;
}

std::map<std::string, std::string> expectedSet(const std::string& in, int32_t version, int32_t gapPosition,
                                               int32_t gapSize) {
  std::map<std::string, std::string> set;
  std::string tag = in.substr(0, 4);
  for (char& c : tag) c = char(std::toupper(uint8_t(c)));
  const uint32_t first = byteAt(in, 4);
  const int32_t found = tag != "GADG" ? -1 : first == 0 ? 2 : first == 1 ? 4 : 3;
  if (found != version || in.size() <= 4) return set;
  const bool big = version == 2;
  const auto count = int32_t(valueAt(in, 4, 4, big));
  if (count < 1 || count > 2000) return set;
  const auto length = int64_t(in.size());
  int64_t zerosLeft = std::max<int64_t>(length, int64_t{1} << 20);  // 1 MiB at least
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = 8 + 10 * size_t(i);
    const uint32_t id = valueAt(in, at, 2, big), height = valueAt(in, at + 2, 2, big);
    const int64_t width = valueAt(in, at + 4, 2, big) / 2, offset = valueAt(in, at + 6, 4, big);
    const int64_t bytes = width * 2 * height;
    const int64_t present = std::clamp<int64_t>(length - offset, 0, bytes);
    if (bytes - present > zerosLeft) break;
    zerosLeft -= bytes - present;
    // Every byte present is kept, the half of a word the end cuts included; the rest are zeros.
    std::string pixels = in.substr(size_t(std::min(offset, length)), size_t(present));
    pixels.resize(size_t(bytes), '\0');
    if (big)
      for (size_t k = 0; k + 1 < pixels.size(); k += 2) std::swap(pixels[k], pixels[k + 1]);
    const int64_t number = gapPosition >= 0 && i >= gapPosition ? i + gapSize : i;
    set["input-" + hexId(id) + "-" + numberedName("", number)] = tgaHeaderBytes(width, height, false) + pixels;
  }
  return set;
}

std::string archiveSeed(int32_t version, const std::vector<std::pair<int, int>>& sides) {
  return writtenBy([&](BinaryStream& out) {
    std::vector<gadget::Entry> entries;
    for (size_t i = 0; i < sides.size(); ++i)
      entries.push_back({uint16_t(0x0AB + i * 0x321), uint16_t(sides[i].second), uint16_t(sides[i].first * 2), 0});
    gadget::placeImages(entries);
    gadget::writeHeader(out, version, int32_t(entries.size()));
    for (const auto& e : entries) gadget::writeEntry(out, e);
    for (const auto& e : entries) writeWords(out, e.pixelBytes() / 2, 0x1234);
  });
}

// Entries that all lie past the end of the archive, more of them than its length has room for in
// zeros.
std::string pastTheEndSeed() {
  return writtenBy([&](BinaryStream& out) {
    gadget::writeHeader(out, 2, 40);
    for (uint16_t i = 0; i < 40; ++i) gadget::writeEntry(out, {i, 4, 8, 100000});
  });
}

}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 3,
    .run =
        [](Run& run) {
          const int32_t version = run.choices.byte() & 1 ? 3 : 2;
          const uint8_t position = run.choices.byte();
          const int32_t row = run.choices.byte() % 66;
          // Mostly no gap or a small position; sometimes one out of range.
          const std::string field = position < 64    ? ""
                                    : position < 240 ? std::to_string(position % 8)
                                                     : std::to_string(int(position) * 100 - 24000);
          run.ctx.texts[gadget::kGapPositionField] = field;
          run.ctx.selections[gadget::kGapSizeList] = row;
          const int32_t gapPosition =
              field.empty() || std::stoi(field) < 0 || std::stoi(field) > 2000 ? -1 : std::stoi(field);
          makeOutputFolder(run);
          CC2GadgetExtract(run.ctx, version);
          const std::string in = fileBytes(run.input);
          if (takeOutputFolder(run) != expectedSet(in, version, gapPosition, row + 1))
            finding("the set is not the archive's entries");
        },
    .seeds =
        [] {
          return std::vector<Seed>{{"cc2", {0, 0, 0}, archiveSeed(2, {{4, 2}, {3, 5}, {0, 0}})},
                                   {"cc3-gap", {1, 100, 2}, archiveSeed(3, {{2, 2}, {1, 7}, {5, 1}})},
                                   {"past-the-end", {0, 0, 0}, pastTheEndSeed()}};
        },
};

}  // namespace wendrake::fuzz
