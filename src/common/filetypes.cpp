/*
 * Builds a fixed table of 26 file kinds and registers them with the platform's kind registry, or
 * releases them. Each entry pairs the name the code knows a kind by with the kind itself: its
 * name, its extensions separated by semicolons, a type code and a creator code. table() keeps the
 * array in a function-local static, so _Initialize and release walk the one instance in the same
 * order.
 */
#include "common/filetypes.h"

namespace wendrake {

const std::array<FileTypeEntry, 26>& FileTypes::table() {
  // Built once, on the first call. The declared size must match the entries: fewer would leave
  // null trailing entries, and more would not compile.
  static const std::array<FileTypeEntry, 26> kinds = {{
      {"pImageXTarga", {"image/x-targa", ".targa;.tga", "TPIC", "ogle"}},
      {"pSpecialAny", {"special/any", "", "????", "????"}},
      {"pSpecialGadget", {"special/gadget", "", "GADG", "ZIVO"}},
      {"pSpecialIntrface", {"special/intrface", ".CC2", "txtr", "ZIVO"}},
      {"pSpecialPIX", {"special/PIX", ".PIX", "CC5P", "Wdrk"}},
      {"pSpecialFX", {"special/FX", ".FX", "CC3F", "Wdrk"}},
      {"pSpecialTEX", {"special/TEX", ".TEX", "CC5T", "Wdrk"}},
      {"pSpecialFolder", {"special/folder", "", "fold", "MACS"}},
      {"pSpecialLOS", {"special/LOS", ".LOS", "CC5L", "Q7TZ"}},
      {"pSpecialBGM", {"special/BGM", ".BGM", "CC5M", "Q7TZ"}},
      {"pSpecialOVM", {"special/OVM", ".OVM", "CC5O", "Q7TZ"}},
      {"pSpecialMMM", {"special/MMM", ".MMM", "CC5M", "Q7TZ"}},
      {"pSpecialRFM", {"special/RFM", ".RFM", "CC5R", "Q7TZ"}},
      {"pSpecialTXT", {"special/TXT", ".TXT", "CC5T", "Q7TZ"}},
      {"pSpecialCC2LOS", {"special/CC2LOS", ".LOS", "LOSM", "ZIVO"}},
      {"pSpecialCC2BGM", {"special/CC2BGM", "", "MAPI", "ZIVO"}},
      {"pSpecialCC2OVM", {"special/CC2OVM", "", "MAPO", "ZIVO"}},
      {"pSpecialCC2MMM", {"special/CC2MMM", "", "MAPM", "ZIVO"}},
      {"pSpecialCC2RFM", {"special/CC2RFM", "", "ROOF", "ZIVO"}},
      {"pSpecialCC2TXT", {"special/CC2TXT", "", "TEXT", "ZIVO"}},
      {"pSpecialCC2BRDG", {"special/CC2BRDG", "", "BRDG", "ZIVO"}},
      {"pSpecialTranslationtable", {"special/Translationtable", "", "DATA", "ZIVO"}},
      {"pSpecialCC2DATA", {"special/CC2DATA", "", "TEXT", "ZIVO"}},
      {"pSpecialCC2TXTF", {"special/CC2TXTF", "", "txtr", "ZIVO"}},
      {"pSpecialTXTF", {"special/TXTF", "", "CC3T", "Wdrk"}},
      {"pSpecialBTD", {"special/BTD", ".BTD", "CBTD", "Q3VN"}},
  }};
  return kinds;
}

void FileTypes::_Initialize() {
  for (const auto& entry : table()) filekinds::add(entry.kind);
}

void FileTypes::release() {
  // Release goes by kind name alone. Type codes repeat across entries (CC5M, CC5T, TEXT, txtr), so
  // only the names tell kinds apart.
  for (const auto& entry : table()) filekinds::release(entry.kind.name);
}

}  // namespace wendrake
