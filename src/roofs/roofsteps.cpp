#include "roofs/roofsteps.h"

#include <new>

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "platform/io/textnumber.h"

namespace wendrake::roof {

std::string emptyInputMessage(const std::string& name) { return "Empty input file: " + name; }

std::string noRoofHeaderMessage(const std::string& tag) { return "No roof file header found: " + tag; }

std::string directoryCutMessage(const std::string& path) {
  return "Roof directory cut short, no output file created: " + path;
}

std::string imageLargerThanFileMessage(size_t index) {
  return "Roof graphics #" + std::to_string(index) + " is larger than its whole file. No output file created.";
}

std::string noRoomMessage(bool interior, int64_t index) {
  return std::string(interior ? "Roof interior graphics #" : "Roof exterior graphics #") + std::to_string(index) +
         " does not fit into RAM. No output file created.";
}

std::string notReadCompletelyMessage(bool interior, int64_t index) {
  return std::string(interior ? "Roof interior graphics #" : "Roof exterior graphics #") + std::to_string(index) +
         " was not read completely into RAM. Filled with zero bytes.";
}

std::vector<Entry> readDirectory(BinaryStream& in, const Header& header, bool markUnused) {
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(header.count));
  in.setPosition(kHeaderSize);
  for (int32_t i = 0; i < header.count; ++i) {
    entries.push_back(readEntry(in, header.form, header.bridge()));
    if (markUnused) entries.back().markUnusedSlots();
  }
  return entries;
}

std::string Shortfall::missing() const { return decimal(cut) + " of its " + decimal(images) + " roof images"; }

Shortfall shortfallOf(const std::vector<SourceEntry>& sources, const BinaryStream& in) {
  Shortfall s;
  const auto count = [&](const SourceEntry& source, int64_t at) {
    const ImageShape shape = source.entry.storedImage();
    ++s.images;
    if (imageHeld(in.length(), at, source.entry.stride, shape)) return;
    ++s.cut;
    // An expansion copies its images without bounding them: the sum of absurd ones stops at the
    // largest value.
    s.zeroBytes = saturatedSum(s.zeroBytes, shape.bytes());
  };
  for (const SourceEntry& source : sources) {
    if (source.in != &in) continue;
    count(source, source.exteriorAt());
    if (source.interior()) count(source, source.interiorAt());
  }
  return s;
}

namespace {
// The index of the first entry with an image larger than its whole input, which no offset can make
// whole; nothing when every image could be there.
std::optional<size_t> imageLargerThanFile(const std::vector<SourceEntry>& sources) {
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i].entry.storedImage().bytes() > sources[i].in->length()) return i;
  return std::nullopt;
}

// What holds an image's memory, for the messages: its words, and their turned copy where the
// writer turns them.
std::string imageMemoryText(const ImageShape& shape, bool transpose) {
  return bgmap::pixelsText(shape.width, shape.height) + (transpose ? " and their turned copy" : "");
}
int64_t imageMemory(const ImageShape& shape, bool transpose) { return (transpose ? 2 : 1) * shape.bytes(); }

// Gives the output entries their image offsets, packed behind the directory in entry order: the
// exterior image, then the interior image of an entry with two (an entry with one keeps its second
// Int32: the bridge number, or the interior offset field as read). False when an offset would not
// fit an Int32.
bool placeImages(const std::vector<SourceEntry>& sources, std::vector<Entry>& entries, Form form) {
  ImagePlacement place(form, static_cast<int64_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const int64_t bytes = sources[i].entry.storedImage().bytes();
    entries[i].offset1 = static_cast<int32_t>(place.take(bytes));
    if (sources[i].interior()) entries[i].offset2 = static_cast<int32_t>(place.take(bytes));
    if (!place.fitsOffsets()) return false;
  }
  return true;
}

void writeDirectory(EngineContext& ctx, BinaryStream& out, Form form, const std::vector<Entry>& entries,
                    const char* bar) {
  const bool counted = form == Form::CC3Plus;
  if (counted) bgmap::showProgress(ctx, static_cast<int64_t>(entries.size()), bar);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (counted) bgmap::stepProgress(ctx, static_cast<int64_t>(i) + 1, bar);
    writeEntry(out, form, entries[i]);
  }
}

// An image of `shape` turned on its diagonal: input column c becomes output row c.
void transposeImage(const std::vector<uint16_t>& in, const ImageShape& shape, std::vector<uint16_t>& out) {
  out.resize(in.size());
  if (shape.empty()) return;  // a box of negative width may still count its rows in billions
  const int64_t W = shape.width, H = shape.height;
  for (int64_t r = 0; r < H; ++r)
    for (int64_t c = 0; c < W; ++c) out[static_cast<size_t>(c * H + r)] = in[static_cast<size_t>(r * W + c)];
}

// False, after the message, when the system refuses the memory of an image.
bool writeImages(EngineContext& ctx, BinaryStream& out, const std::vector<SourceEntry>& sources, bool transpose,
                 const char* bar) {
  std::vector<uint16_t> words, turned;
  auto copy = [&](const SourceEntry& s, int64_t at, bool interior, size_t index) {
    const ImageShape shape = s.entry.storedImage();
    try {
      if (!readImage(*s.in, at, s.entry.stride, shape, words)) {
        ctx.message(notReadCompletelyMessage(interior, static_cast<int64_t>(index)));
        std::fill(words.begin(), words.end(), uint16_t{0});
      }
      if (transpose) transposeImage(words, shape, turned);
    } catch (const std::bad_alloc&) {
      // Another program took the memory after it was looked at.
      ctx.message(bgmap::namingRefusal(noRoomMessage(interior, static_cast<int64_t>(index)), *s.file,
                                       bgmap::memoryRefusedReason(imageMemoryText(shape, transpose),
                                                                  imageMemory(shape, transpose))));
      return false;
    }
    const std::vector<uint16_t>& written = transpose ? turned : words;
    out.write(written.data(), written.size() * 2);
    return true;
  };
  bgmap::showProgress(ctx, static_cast<int64_t>(sources.size()), bar);
  for (size_t i = 0; i < sources.size(); ++i) {
    bgmap::stepProgress(ctx, static_cast<int64_t>(i) + 1, bar);
    if (!copy(sources[i], sources[i].exteriorAt(), false, i)) return false;
    if (sources[i].interior() && !copy(sources[i], sources[i].interiorAt(), true, i)) return false;
  }
  return true;
}
}  // namespace

bool placePackedImages(EngineContext& ctx, Form form, const std::vector<SourceEntry>& sources,
                       std::vector<Entry>& entries, bool transpose) {
  if (auto i = imageLargerThanFile(sources)) {
    ctx.message(imageLargerThanFileMessage(*i));
    return false;
  }
  if (!placeImages(sources, entries, form)) {
    ctx.message(kMsgImagesTooLarge);
    return false;
  }
  // The images fit an Int32's offsets together, so none needs more than a few gigabytes; the
  // largest is looked at once.
  if (sources.empty()) return true;
  size_t largest = 0;
  for (size_t i = 1; i < sources.size(); ++i)
    if (sources[i].entry.storedImage().bytes() > sources[largest].entry.storedImage().bytes()) largest = i;
  const ImageShape shape = sources[largest].entry.storedImage();
  return bgmap::memoryFree(ctx, imageMemory(shape, transpose), noRoomMessage(false, static_cast<int64_t>(largest)),
                           *sources[largest].file, imageMemoryText(shape, transpose));
}

void writePackedFile(EngineContext& ctx, const FileItem& output, const Header& header,
                     const std::array<int32_t, 2>& pair, const std::vector<SourceEntry>& sources,
                     const std::vector<Entry>& entries, bool transpose, const char* bar,
                     const std::vector<CutInput>& cutInputs) {
  auto out = createOutput(ctx, output, fileKindOf(header.form, header.bridge()));
  if (!out) return;
  for (const SourceEntry& source : sources) out->addInput(*source.in);
  writeHeader(*out, header.form, header.tag, static_cast<int32_t>(entries.size()), pair);
  writeDirectory(ctx, *out, header.form, entries, bar);
  // A file left unfinished is given up: the name keeps what it held.
  if (!writeImages(ctx, *out, sources, transpose, bar)) return;
  finishOutput(ctx, *out, cutInputs);
}

}  // namespace wendrake::roof
