// A folder of TGA images rebuilt into an image archive (CCImages.fx or CCImages.pix). The input is
// one TGA among generated ones: its first line names it, the rest is its bytes. A rebuilt archive
// must be exactly the images of the folder in the order of their names, each as a reader takes it,
// packed behind the archive's header.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "cc2graphics/tgaimage.h"
#include "harness.h"
#include "latergraphics/archivetga.h"
#include "latergraphics/fixedtablearchive.h"
#include "latergraphics/picturearchive.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
std::string generatedTga(int64_t width, int64_t height, bool bottomToTop) {
  return writtenBy([&](BinaryStream& out) {
    tga::writeHeader(out, width, height, bottomToTop);
    writeWords(out, width * height, 0x2468);
  });
}
}  // namespace

const Target kTarget{
    .answers = {},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const uint8_t choice = run.choices.byte();
          const bool pix = choice & 1;
          // With the fuzzed one, one TGA below the minimum to one above.
          const size_t generated = (pix ? 14 : 23) + (choice >> 1) % 3;
          auto [name, fuzzed] = splitNameLine(fileBytes(run.input), 40);
          std::erase_if(name, [](char c) { return c == '/' || c == '\0'; });
          name = "f" + name + ".tga";

          std::map<std::string, std::string> tgas;
          for (size_t i = 0; i < generated; ++i)
            tgas[numberedName("Img", int64_t(i))] = generatedTga(int64_t(i % 4), int64_t(i % 3 + 1), i % 2);
          tgas[name] = fuzzed;
          const std::string folder = writeOutputFolder(run, tgas);
          const std::string archivePath = folder + "/archive";
          run.dialogs.answer(folder);
          run.dialogs.answer(archivePath);
          TGAtoCCImagesOrTEX(run.ctx, pix ? kPixArchive : kFxArchive, pix ? "CCImages.pix" : "CCImages.fx");

          // What must come out: the folder's images by name (the map's order is the bytes' order).
          std::string pixels;
          bool refused = tgas.size() < (pix ? 16u : 25u) || (pix && !pics::storedNameOf(name.substr(0, name.size() - 4)));
          std::vector<fixedtable::Image> slots;
          std::vector<pics::Entry> entries;
          for (const auto& [file, bytes] : tgas) {
            const auto tga = refused ? std::nullopt : readTga(bytes);
            if (!tga) {
              refused = true;
              break;
            }
            pixels += tga->pixels;
            const auto w = int32_t(tga->width), h = int32_t(tga->height);
            slots.push_back({0, w, h});
            entries.push_back({pix ? *pics::storedNameOf(file.substr(0, file.size() - 4)) : "", w, h, 0, 0});
          }
          const bool written = std::filesystem::exists(archivePath);
          if (refused == written) finding(refused ? "an archive of a refused folder" : "no archive of a good folder");
          if (written) {
            const std::string header = writtenBy([&](BinaryStream& out) {
              if (pix) {
                pics::place(entries);
                pics::writeHeader(out, entries);
              } else {
                fixedtable::place(slots);
                fixedtable::writeHeader(out, slots);
              }
            });
            if (fileBytes(FileItem(archivePath)) != header + pixels) finding("the archive is not the folder's images");
            std::filesystem::remove(archivePath);
          }
          takeOutputFolder(run);
        },
    .seeds =
        [] {
          return std::vector<Seed>{{"fx", {2}, "zz\n" + generatedTga(3, 2, false)},
                                   {"pix-bottom-up", {5}, "caf\xC3\xA9\n" + generatedTga(2, 5, true)}};
        },
};

}  // namespace wendrake::fuzz
