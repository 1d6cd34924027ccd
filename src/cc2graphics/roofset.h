// The names of the TGA images in a roof or bridge TGA set, for every converter that writes such a
// set or reads one back.
//
// A name is a prefix ("Ext" for a roof's exterior image, "Int" for its interior image, "Brdg" for a
// bridge image), the entry's number in four digits, optionally "." x1 "." y1 (the upper-left
// corner of the entry's box in map pixels, plain decimal) and ".tga": Ext0007.120.48.tga,
// Brdg0042.1500.612.tga, Int2007.tga. The roof rebuild reads the number and the corner back, pairs
// exterior and interior images by number and places each roof at its corner; the later games' roof
// sets use the short form (the entry's index as the number, no corner).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wendrake::roofset {

inline constexpr const char* kExteriorPrefix = "Ext";
inline constexpr const char* kInteriorPrefix = "Int";
inline constexpr const char* kBridgePrefix = "Brdg";

// Numbers have four digits.
inline constexpr int64_t kMaxNumber = 9999;

struct Corner {
  int32_t x = 0;
  int32_t y = 0;
};

// The name of an image: `prefix`, `number` (0 to 9999) in four digits, the corner when given, ".tga".
std::string imageName(const std::string& prefix, int64_t number, const std::optional<Corner>& corner);

// The number of entry `entry` (0-based, in directory order) with the numbering offset `offsetDigit`
// (0 to 9: the offset 1000 x digit): the offset plus the entry. The numbers of one file never
// repeat; a file whose last number would pass kMaxNumber cannot be named with that offset.
inline int64_t entryNumber(int64_t entry, int offsetDigit) { return int64_t{offsetDigit} * 1000 + entry; }

// A name read back.
struct ReadName {
  std::string prefix;  // the first three characters in upper case ("EXT", "INT", ...)
  // The number that the four characters after the three-letter prefix begin with (0 if none); it
  // may lie outside 0 .. 9999 (a minus sign, a fraction).
  int32_t number = 0;
  // The corner, from the texts between the first three dots; nothing when a dot is missing.
  std::optional<Corner> corner;
};
ReadName readName(const std::string& name);

}  // namespace wendrake::roofset
