// Rebuilding a CC2 roof file from a TGA set. The input packs the set's files (see tgasets.h), each
// under one of a few roof TGA names. A roof file written must be whole: a directory whose offsets
// place each pair's two images of one size one after the other, and the file ending right after
// the last image. The set's files stay as they were.
#include <filesystem>
#include <fstream>
#include <map>

#include "cc2graphics/rooftga.h"
#include "harness.h"
#include "tgasets.h"

namespace wendrake::fuzz {

namespace {

namespace fs = std::filesystem;

const char* const kNames[] = {"Ext0000.0.0.tga",  "Int0000.0.0.tga", "Ext0001.40.0.tga", "Int0001.40.0.tga",
                              "Ext0002.-3.70000.tga", "Int0002.1.1.tga", "Ext0003.tga",      "Brdg0000.1.1.tga",
                              "Int0001.0.0.tga",  "Ext-001.0.0.tga", "notes.txt",        "Ext0004.1.1.TGA"};

int64_t be32s(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(v);
}

void checkRoofFile(const std::string& file) {
  if (file.size() < 16 || file.substr(0, 4) != "ROOF") finding("no roof file header");
  const int64_t count = be32s(file, 4);
  if (count < 0 || count > 1500) finding("entry count out of range");
  const int64_t dataStart = 16 + 16 * count;
  if (static_cast<int64_t>(file.size()) < dataStart) finding("directory cut short");
  int64_t next = 0;
  for (int64_t p = 0; p < count; ++p) {
    const int64_t exterior = be32s(file, static_cast<size_t>(16 + 16 * p + 8));
    const int64_t interior = be32s(file, static_cast<size_t>(16 + 16 * p + 12));
    if (exterior != next || interior < exterior) finding("images not packed in entry order");
    next = interior + (interior - exterior);
  }
  if (static_cast<int64_t>(file.size()) != dataStart + next) finding("the file does not end after its last image");
}

}  // namespace

const Target kTarget{
    .answers = {},
    .choiceBytes = 0,
    .run =
        [](Run& run) {
          ExtraFiles extra(run.input);
          const std::string set = extra.path("set");
          fs::create_directory(set);
          std::map<std::string, std::string> written;
          for (const PackedFile& f : unpack(fileBytes(run.input))) {
            const std::string name = kNames[f.name % std::size(kNames)];
            written[name] = f.bytes;
            std::ofstream(fs::path(set) / name, std::ios::binary) << f.bytes;
          }
          run.dialogs.answer(set);
          run.dialogs.answer(run.output.absolutePath());
          TGAToRoof(run.ctx);

          for (const auto& [name, bytes] : written)
            if (fileBytes(FileItem((fs::path(set) / name).string())) != bytes) finding(name + " was changed");
          if (run.output.exists()) checkRoofFile(fileBytes(run.output));
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"pairs", "",
               pack({{0, tgaSeed(3, 2, false)}, {1, tgaSeed(3, 2, true)}, {2, tgaSeed(1, 4, true)},
                     {3, tgaSeed(1, 4, false)}})},
              {"wrapping-corner", "", pack({{4, tgaSeed(2, 2, false)}, {5, tgaSeed(2, 2, false)}})},
              {"unpaired", "", pack({{0, tgaSeed(2, 2, false)}, {8, tgaSeed(2, 2, false)}, {2, tgaSeed(1, 1, false)}})},
              {"no-corner", "", pack({{6, tgaSeed(1, 1, false)}, {7, tgaSeed(1, 1, false)}})},
          };
        },
};

}  // namespace wendrake::fuzz
