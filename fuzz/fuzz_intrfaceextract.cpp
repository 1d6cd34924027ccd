// CC2's interface archive "Intrface.cc2" split into Intrface-0000.tga on. Each image is the words its
// tables name from its own offset, converted from 5-6-5 to our pixel word; the words the archive
// lacks are zeros as long as the zeros of the whole run stay within the archive's length (1 MiB at
// least), else the run stops there; an image wider or higher than a TGA can name is skipped.
#include <algorithm>

#include "archives/intrfacetga.h"
#include "harness.h"
#include "latergraphics/fixedtablearchive.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
std::string archive(const std::vector<int32_t>& sides, size_t cut = 0) {
  std::string bytes = writtenBy([&](BinaryStream& out) {
    std::vector<fixedtable::Image> images;
    for (int32_t side : sides) images.push_back({0, side, side + 1});
    fixedtable::place(images);
    fixedtable::writeHeader(out, images);
    for (const auto& image : images) writeWords(out, image.bytes() / 2, 0xF81F);
  });
  return bytes.substr(0, bytes.size() - cut);
}

// The extraction's conversion, worked out bit by bit.
std::string pixelWords(std::string words) {
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    const uint32_t v = le16At(words, i);
    const uint32_t red = v >> 11, green = (v >> 6) & 31, blue = v & 31;
    const uint32_t t = red << 10 | green << 5 | blue;
    words[i] = char(t);
    words[i + 1] = char(t >> 8);
  }
  return words;
}

std::map<std::string, std::string> expected(const std::string& in) {
  std::map<std::string, std::string> set;
  const int64_t count = le32At(in, 0);
  if (in.empty() || count < 1 || count > 100) return set;
  const auto length = int64_t(in.size());
  int64_t zerosLeft = std::max<int64_t>(length, int64_t{1} << 20);  // 1 MiB at least
  for (int64_t s = 0; s < count; ++s) {
    const auto slot = [&](int64_t table) { return le32At(in, size_t(4 + 400 * table + 4 * s)); };
    const int64_t offset = slot(0), width = std::max<int64_t>(slot(1), 0), height = std::max<int64_t>(slot(2), 0);
    if (width > 65535 || height > 65535) continue;
    const int64_t bytes = width * height * 2;
    const int64_t present = offset < 0 ? 0 : std::clamp<int64_t>(length - offset, 0, bytes);
    if (bytes - present > zerosLeft) break;
    zerosLeft -= bytes - present;
    std::string words = present > 0 ? in.substr(size_t(offset), size_t(present)) : "";
    words.resize(size_t(bytes), '\0');
    set[numberedName("Intrface-", s)] = tgaHeaderBytes(width, height, false) + pixelWords(words);
  }
  return set;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 0,
    .run =
        [](Run& run) {
          makeOutputFolder(run);
          ExtractIntrfaceCC2(run.ctx);
          if (takeOutputFolder(run) != expected(fileBytes(run.input))) finding("the set is not the archive's images");
        },
    .seeds =
        [] {
          return std::vector<Seed>{{"three", {}, archive({1, 3, 2})},
                                   {"cut", {}, archive({4, 0, 5}, 7)},
                                   {"game", {}, archive(std::vector<int32_t>(19, 2))},
                                   // The tables alone, naming more pixels than their length in zeros.
                                   {"tables-only", {}, archive(std::vector<int32_t>(40, 6)).substr(0, 1204)}};
        },
};

}  // namespace wendrake::fuzz
