// What the roof targets share: roof files for their seeds made by our own writer, and the check that
// an output holds its images packed behind its directory, exactly as its offsets say.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "roofs/rooffile.h"

namespace wendrake::fuzz {

// A roof file of `form` with one roof per box (x1, x2, y1, y2): image count 2 (1 for a bridge or a
// roof in `single`), the box as its polygon, rows `pad` bytes longer than the image's, the images
// packed in entry order. Words differ in both bytes; every fifth is transparent.
inline std::string roofFile(roof::Form form, bool bridge, const std::vector<std::array<int32_t, 4>>& boxes,
                            int32_t pad = 0, const std::vector<size_t>& single = {}) {
  std::vector<roof::Entry> entries;
  roof::ImagePlacement place(form, static_cast<int64_t>(boxes.size()));
  for (size_t i = 0; i < boxes.size(); ++i) {
    roof::Entry e;
    e.x1 = boxes[i][0], e.x2 = boxes[i][1], e.y1 = boxes[i][2], e.y2 = boxes[i][3];
    e.setBoxPolygon();
    e.imageCount = bridge || std::find(single.begin(), single.end(), i) != single.end() ? 1 : 2;
    e.stride = static_cast<int32_t>(e.width() * 2 + (form == roof::Form::CC3Plus ? pad : 0));
    const int64_t bytes = int64_t{e.stride} * e.height();
    e.offset1 = static_cast<int32_t>(place.take(bytes));
    e.offset2 = bridge              ? static_cast<int32_t>(i + 1)
                : e.imageCount == 2 ? static_cast<int32_t>(place.take(bytes))
                                    : static_cast<int32_t>(place.next());
    entries.push_back(e);
  }
  return writtenBy([&](BinaryStream& out) {
    roof::writeHeader(out, form, roof::tagOf(form, bridge), static_cast<int32_t>(entries.size()), {3, -4});
    for (const roof::Entry& e : entries) roof::writeEntry(out, form, e);
    uint16_t word = 0x1234;
    for (const roof::Entry& e : entries)
      for (int image = 0; image < e.imageCount; ++image)
        for (int64_t r = 0; r < e.height(); ++r)
          for (int64_t c = 0; c < e.stride / 2; ++c) {
            word = static_cast<uint16_t>(word * 31 + 0x0101);
            out.writeUInt16(c % 5 == 4 ? roof::kTransparentPixel : word);
          }
  });
}

// True when the roof file at `path` holds every image where its offsets say, packed in entry order
// right behind the directory (exterior before interior), and nothing after the last one.
inline bool packedRoofFile(const std::string& path) {
  auto in = BinaryStream::openForReading(path);
  if (!in) return false;
  roof::Header head;
  if (roof::readTag(*in, head) == roof::TagKind::Unknown) return false;
  roof::readCountAndPair(*in, head);
  if (!roof::directoryPresent(head, in->length())) return false;
  roof::ImagePlacement place(head.form, head.count);
  for (int32_t i = 0; i < head.count; ++i) {
    const roof::Entry e = roof::readEntry(*in, head.form, head.bridge());
    const int64_t bytes = e.storedImage().bytes();
    if (e.offset1 != place.take(bytes)) return false;
    if (e.imageCount == 2 && e.offset2 != place.take(bytes)) return false;
  }
  return roof::offsetBase(head.form, head.count) + place.next() == in->length();
}

// Puts a file of other bytes under the output's name before a run, so that the run must leave it as
// it was whenever its input ended early.
inline const std::string kStandingOutput = "a file that stood there before the run";
inline void putStandingOutput(const Run& run) {
  auto out = OutputFile::create(run.output.absolutePath(), "", "");
  out->write(kStandingOutput);
  out->replace();
}
// After such a run: whether the output still holds those bytes, and a finding when a run that said
// its input ended early replaced it.
inline bool standingOutputKept(const Run& run) {
  const bool kept = fileBytes(run.output) == kStandingOutput;
  for (const std::string& m : run.dialogs.messages)
    if (m.find("\" ends early: ") != std::string::npos && !kept)
      finding("a run whose input ended early replaced an existing file");
  return kept;
}

}  // namespace wendrake::fuzz
