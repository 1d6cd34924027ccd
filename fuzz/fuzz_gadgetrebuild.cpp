// A folder of gadget images rebuilt into a gadget archive (CC2 or CC3, as the first choice byte
// asks). The input is one TGA among generated ones; the next choice bytes give its running number
// (sometimes one out of range) and id (sometimes one too large for the entry). The archive must be
// the folder's images in the order of their running numbers, the fuzzed one in place of the
// generated one of its number, each as a reader takes it, packed behind the directory; nothing when
// the fuzzed image must be refused.
#include <filesystem>

#include "archives/gadgettga.h"
#include "cc2graphics/tgaimage.h"
#include "harness.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
constexpr int kGenerated = 4;

std::string generatedTga(int64_t width, int64_t height, bool bottomToTop) {
  return writtenBy([&](BinaryStream& out) {
    tga::writeHeader(out, width, height, bottomToTop);
    writeWords(out, width * height, 0x2468);
  });
}

std::string field(uint32_t v, size_t size, bool bigEndian) {
  std::string s;
  for (size_t i = 0; i < size; ++i) s += char(v >> (8 * (bigEndian ? size - 1 - i : i)));
  return s;
}

struct Image {
  uint32_t id;
  ReadTga tga;
};
}  // namespace

const Target kTarget{
    .answers = {},
    .choiceBytes = 3,
    .run =
        [](Run& run) {
          const int32_t version = run.choices.byte() & 1 ? 3 : 2;
          const uint8_t place = run.choices.byte();
          const int32_t number = place % 8 == 7 ? 2001 : place % kGenerated + 2;
          // Now and then an id too large for the entry's 16 bits, which refuses the folder.
          const uint32_t id = place % 8 == 6 ? 0x12345u : run.choices.byte() * 0x101u;
          char name[32];
          std::snprintf(name, sizeof name, "f-%03X-%04d.tga", id, number);
          const std::string fuzzed = fileBytes(run.input);

          makeOutputFolder(run);
          const std::string folder = run.output.absolutePath();
          std::map<int32_t, Image> images;
          for (int k = 0; k < kGenerated; ++k) {
            char generated[32];
            std::snprintf(generated, sizeof generated, "Gadget1-%03X-%04d.tga", k * 0x11, k);
            const std::string bytes = generatedTga(k % 3 + 1, k % 2 + 1, k % 2);
            putFile(folder + "/" + generated, bytes);
            images[k] = {uint32_t(k * 0x11), *readTga(bytes)};
          }
          putFile(folder + "/" + name, fuzzed);
          bool refused = false;
          if (number <= 2000) {
            const auto tga = readTga(fuzzed);
            refused = !tga || tga->width > 32767 || id > 0xFFFF;
            if (tga) images[number] = {id, *tga};
          }

          const std::string archivePath = folder + "/archive";
          run.dialogs.answer(folder);
          run.dialogs.answer(archivePath);
          CC2GadgetRebuild(run.ctx, version);

          const bool written = std::filesystem::exists(archivePath);
          if (refused == written) finding(refused ? "an archive of a refused folder" : "no archive of a good folder");
          if (written) {
            const bool big = version == 2;
            std::string directory, pixels;
            uint32_t at = uint32_t(8 + 10 * images.size());
            for (const auto& [n, image] : images) {
              directory += field(image.id, 2, big) + field(uint32_t(image.tga.height), 2, big) +
                           field(uint32_t(image.tga.width * 2), 2, big) + field(at, 4, big);
              std::string words = image.tga.pixels;
              if (big)
                for (size_t k = 0; k + 1 < words.size(); k += 2) std::swap(words[k], words[k + 1]);
              pixels += words;
              at += uint32_t(words.size());
            }
            const std::string expected = "GADG" + field(uint32_t(images.size()), 4, big) + directory + pixels;
            if (fileBytes(FileItem(archivePath)) != expected) finding("the archive is not the folder's images");
            std::filesystem::remove(archivePath);
          }
          takeOutputFolder(run);
        },
    .seeds =
        [] {
          return std::vector<Seed>{{"cc2", {0, 1, 0x12}, generatedTga(3, 2, false)},
                                   {"cc3-bottom-up", {1, 3, 0x34}, generatedTga(2, 5, true)}};
        },
};

}  // namespace wendrake::fuzz
