/*
 * Builds and takes apart the names of roof-set images: imageName joins the prefix, a zero-padded
 * four-digit number, an optional dotted corner and ".tga", and readName reads the prefix, the
 * number and the corner back from such a name.
 */
#include "cc2graphics/roofset.h"

#include <array>
#include <cstdio>

#include "common/utilities.h"
#include "platform/io/textnumber.h"

namespace wendrake::roofset {

namespace {
constexpr size_t kPrefixLength = 3;
constexpr size_t kNumberLength = 4;
}  // namespace

std::string imageName(const std::string& prefix, int64_t number, const std::optional<Corner>& corner) {
  std::array<char, 8> digits{};
  // The number is padded to four digits: 7 gives "0007", so "Ext" with the corner {120, 48} gives
  // Ext0007.120.48.tga.
  std::snprintf(digits.data(), digits.size(), "%04lld", static_cast<long long>(number));
  std::string name = prefix + digits.data();
  if (corner) name += "." + decimal(corner->x) + "." + decimal(corner->y);
  return name + ".tga";
}

ReadName readName(const std::string& name) {
  ReadName read;
  read.prefix = upperCase(name.substr(0, kPrefixLength));
  if (name.size() > kPrefixLength) read.number = leadingInt32(name.substr(kPrefixLength, kNumberLength));
  std::array<size_t, 3> dots{};
  size_t from = 0;
  for (size_t& dot : dots) {
    dot = name.find('.', from);
    // With fewer than three dots there is no corner: Int2007.tga has only one.
    if (dot == std::string::npos) return read;
    from = dot + 1;
  }
  // In Ext0007.120.48.tga the dots stand at 7, 11 and 14, so x is read from "120" and y from "48".
  read.corner = Corner{leadingInt32(name.substr(dots[0] + 1, dots[1] - dots[0] - 1)),
                       leadingInt32(name.substr(dots[1] + 1, dots[2] - dots[1] - 1))};
  return read;
}

}  // namespace wendrake::roofset
