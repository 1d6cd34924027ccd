// A folder of interface TGA images rebuilt into "Intrface.cc2". The input is one TGA among 17 to 19
// generated ones: its first line gives its name, the rest its bytes. A folder of 19 items or more
// becomes the images of the numbers its names carry, ascending, each as a reader takes it converted
// to 5-6-5 words, unless one of them is not a complete 16-bit TGA.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "archives/intrfacetga.h"
#include "harness.h"
#include "tgachecks.h"

namespace wendrake::fuzz {

namespace {
std::string generatedTga(int64_t width, int64_t height, bool bottomToTop) {
  return writtenBy([&](BinaryStream& out) {
    out.setLittleEndian(true);
    out.write(tgaHeaderBytes(width, height, bottomToTop));
    writeWords(out, width * height, 0x8421);
  });
}

// The rebuild's conversion, worked out bit by bit.
std::string interfaceWords(std::string words) {
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    const uint32_t t = le16At(words, i);
    const uint32_t red = (t >> 10) & 31, green = (t >> 5) & 31, blue = t & 31;
    const uint32_t v = red << 11 | green << 6 | blue;
    words[i] = char(v);
    words[i + 1] = char(v >> 8);
  }
  return words;
}

// The number of an interface image's name, -1 for a name the rebuild passes over. The fuzzed
// name holds no letter that strtod reads as part of a number (hex, exponent, inf, nan).
int64_t numberOf(const std::string& name) {
  if (name.size() < 8) return -1;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = char(std::toupper(uint8_t(c)));
  if (ext != ".TGA") return -1;
  const std::string digits = name.substr(name.size() - 8, 4);
  const double n = std::trunc(std::strtod(digits.c_str(), nullptr));
  return n >= 0 && n <= 99 ? int64_t(n) : -1;
}

std::string le32(int64_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
}  // namespace

const Target kTarget{
    .answers = {},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const uint8_t choice = run.choices.byte();
          const size_t generated = 17 + choice % 3;
          const std::string ext = std::vector<std::string>{".tga", ".TGA", ".tGa", ".png"}[(choice >> 2) % 4];
          auto [name, fuzzed] = splitNameLine(fileBytes(run.input), 12);
          std::erase_if(name, [](char c) { return !c || !std::strchr("0123456789 -+.abcdghjkmopqrtuvwz", c); });
          name = "f" + name + ext;

          std::map<std::string, std::string> tgas;
          for (size_t i = 0; i < generated; ++i)
            tgas[numberedName("Intrface-", int64_t(i * 2))] = generatedTga(int64_t(i % 4), int64_t(i % 3 + 1), i % 2);
          tgas[name] = fuzzed;
          const std::string folder = writeOutputFolder(run, tgas);
          const std::string archivePath = folder + "/archive";
          run.dialogs.answer(folder);
          run.dialogs.answer(archivePath);
          RebuildIntrfaceCC2(run.ctx);

          // What must come out: the last file of each number in name order (the map's order).
          bool refused = tgas.size() < 19;
          std::map<int64_t, ReadTga> images;
          for (const auto& [file, bytes] : tgas) {
            const int64_t number = numberOf(file);
            if (refused || number < 0) continue;
            const auto tga = readTga(bytes);
            if (!tga) refused = true;
            else images[number] = *tga;
          }
          const bool written = std::filesystem::exists(archivePath);
          if (refused == written) finding(refused ? "an archive of a refused folder" : "no archive of a good folder");
          if (written) {
            std::string tables[3], pixels;
            int64_t at = 1204;
            for (const auto& [number, tga] : images) {
              tables[0] += le32(at);
              tables[1] += le32(tga.width);
              tables[2] += le32(tga.height);
              pixels += interfaceWords(tga.pixels);
              at += tga.width * tga.height * 2;
            }
            std::string want = le32(int64_t(images.size()));
            for (std::string& table : tables) want += table + std::string(400 - table.size(), '\0');
            if (fileBytes(FileItem(archivePath)) != want + pixels) finding("the archive is not the folder's images");
            std::filesystem::remove(archivePath);
          }
          // Nothing else: no temporary file left beside the archive.
          size_t left = 0;
          for (const auto& entry : std::filesystem::directory_iterator(folder)) left += tgas.count(entry.path().filename().string());
          if (left != size_t(std::distance(std::filesystem::directory_iterator(folder), {})))
            finding("the folder holds a file the run left behind");
          std::filesystem::remove_all(folder);
        },
    .seeds =
        [] {
          return std::vector<Seed>{{"nineteen", {1}, "0005\n" + generatedTga(3, 2, false)},
                                   {"replaces", {5}, "0004\n" + generatedTga(2, 5, true)},
                                   {"ignored", {2}, "x\n" + generatedTga(1, 1, false)}};
        },
};

}  // namespace wendrake::fuzz
