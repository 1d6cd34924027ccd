// Splitting a CC2 roof or bridge file into a TGA set. Every TGA written must be a whole 16-bit TGA
// of its entry's box whose pixels are the entry's image words, byte-swapped, in the chosen row
// order (values past the end of the file read as 0); nothing else may be left in the folder, and a
// run that wrote images must say so exactly when the file ends inside what an image needs of its
// directory entry.
#include <algorithm>
#include <filesystem>

#include "cc2graphics/rooftga.h"
#include "harness.h"
#include "tgasets.h"

namespace wendrake::fuzz {

namespace {

namespace fs = std::filesystem;

int64_t be(const std::string& bytes, size_t at, size_t size) {
  int64_t v = 0;
  for (size_t i = 0; i < size; ++i) v = v << 8 | (at + i < bytes.size() ? static_cast<uint8_t>(bytes[at + i]) : 0);
  return v;
}
int64_t be16s(const std::string& bytes, size_t at) { return static_cast<int16_t>(be(bytes, at, 2)); }
int64_t be32s(const std::string& bytes, size_t at) { return static_cast<int32_t>(be(bytes, at, 4)); }
int64_t le16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | int64_t{static_cast<uint8_t>(bytes[at + 1])} << 8;
}

// Whether `roofFile` ends inside what an image needs of its directory entry: the box, and the
// offset of its pixels where it has any (a roof's interior offset lies behind its exterior one; a
// bridge entry's second value is its image number, which no image needs).
bool directoryCut(const std::string& roofFile, bool bridge) {
  const int64_t count = be32s(roofFile, 4);
  for (int64_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(16 + 16 * i);
    const int64_t width = be16s(roofFile, at + 2) - be16s(roofFile, at);
    const int64_t height = be16s(roofFile, at + 6) - be16s(roofFile, at + 4);
    const int64_t needed = width > 0 && height > 0 ? (bridge ? 12 : 16) : 8;
    if (static_cast<int64_t>(at) + needed > static_cast<int64_t>(roofFile.size())) return true;
  }
  return false;
}

// The TGA `name` against the entry it names in `roofFile`.
void checkTga(const std::string& name, const std::string& tga, const std::string& roofFile, bool bridge,
              bool bottomToTop, int offsetDigit) {
  const bool interior = name.rfind("Int", 0) == 0;
  const std::string prefix = bridge ? "Brdg" : interior ? "Int" : "Ext";
  if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 8) finding("unexpected file " + name);
  const int64_t entry = std::stoll(name.substr(prefix.size(), 4)) - offsetDigit * 1000;
  const int64_t count = be32s(roofFile, 4);
  if (entry < 0 || entry >= count) finding(name + " names no entry");
  const size_t at = static_cast<size_t>(16 + 16 * entry);
  const int64_t width = be16s(roofFile, at + 2) - be16s(roofFile, at);
  const int64_t height = be16s(roofFile, at + 6) - be16s(roofFile, at + 4);
  const int64_t start = 16 + 16 * count + be32s(roofFile, at + (interior ? 12 : 8));
  if (tga.size() < 18 || tga[2] != 2 || tga[16] != 16 || tga[17] != (bottomToTop ? 0x01 : 0x21) ||
      le16(tga, 12) != width || le16(tga, 14) != height)
    finding(name + ": not the TGA header of its entry");
  if (static_cast<int64_t>(tga.size()) != 18 + width * height * 2) finding(name + ": not all the pixels");
  for (int64_t r = 0; r < height; ++r) {
    const int64_t row = bottomToTop ? height - 1 - r : r;
    for (int64_t x = 0; x < width; ++x) {
      const size_t from = static_cast<size_t>(start + (row * width + x) * 2);
      const size_t to = static_cast<size_t>(18 + (r * width + x) * 2);
      if (tga[to] != roofFile[from + 1] || tga[to + 1] != roofFile[from]) finding(name + ": pixels differ");
    }
  }
}

}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 4,
    .run =
        [](Run& run) {
          const std::string folder = run.output.absolutePath();
          fs::create_directory(folder);
          const bool bridge = run.choices.byte() & 1;
          const bool bottomToTop = run.choices.byte() & 1;
          const bool embed = run.choices.byte() & 1;
          const int offsetDigit = run.choices.byte() % 10;
          run.ctx.selections[kRoofNumberingList] = offsetDigit;
          RoofToTGA(run.ctx, bridge ? "BRDG" : "ROOF", bottomToTop, bridge ? "Bridg" : "Roof", embed);

          const std::string roofFile = fileBytes(run.input);
          bool written = false;
          for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            checkTga(name, fileBytes(FileItem(entry.path().string())), roofFile, bridge, bottomToTop, offsetDigit);
            written = true;
          }
          for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
          // A file that ends inside what its images need of the directory is never met in silence;
          // one that ends after it has no cut to tell.
          const auto& said = run.dialogs.messages;
          const bool told = std::any_of(said.begin(), said.end(),
                                        [](const std::string& m) { return m.find("ends early") != std::string::npos; });
          if (written && directoryCut(roofFile, bridge) != told) finding("a cut directory was not said, or said wrongly");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"roof", {0, 0, 1, 0}, roofFileSeed(false, {box(0, 3, 0, 2), box(40, 41, 8, 12), box(5, 5, 0, 0)})},
              {"roof-bottom-to-top", {0, 1, 0, 2}, roofFileSeed(false, {box(10, 30, 20, 25)})},
              {"bridge", {1, 0, 1, 0}, roofFileSeed(true, {box(300, 302, 200, 203), box(300, 304, 260, 261)})},
              // Its last entry stops inside its exterior offset and has no pixels: whole.
              keptFinding("last-entry-without-offset", "rooftotga-last-entry-without-offset.bin"),
          };
        },
};

}  // namespace wendrake::fuzz
