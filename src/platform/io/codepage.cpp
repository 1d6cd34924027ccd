/*
 * Converts between single-byte code-page text and UTF-8. Bytes below 0x80 pass through as ASCII,
 * and each higher byte b maps to high[b - 0x80]. toUtf8 encodes each mapped character with
 * appendUtf8. fromUtf8 decodes with nextCodePoint and searches the table for each non-ASCII code
 * point; it fails the whole text at the first broken sequence or unmapped character.
 */
#include "platform/io/codepage.h"

#include <cstdint>

namespace wendrake::codepage {

namespace {
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next code point of UTF-8 text at `i`, advancing `i`; nullopt for a broken or overlong
// sequence.
std::optional<uint32_t> nextCodePoint(const std::string& text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || i + more > text.size()) return std::nullopt;
  // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes: for C3 A9 the
  // lead gives 3, and the result is (3 << 6) | 0x29 = 0xE9.
  uint32_t c = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    const auto b = static_cast<uint8_t>(text[i++]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kShortest[more]) return std::nullopt;  // an overlong form
  return c;
}
}  // namespace

std::string toUtf8(const std::string& bytes, const HighHalf& high) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    appendUtf8(out, b < 0x80 ? b : high[b - 0x80]);
  }
  return out;
}

std::optional<std::string> fromUtf8(const std::string& text, const HighHalf& high) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto c = nextCodePoint(text, i);
    if (!c) return std::nullopt;
    if (*c < 0x80) {
      out += static_cast<char>(*c);
      continue;
    }
    // A linear search, so a table holding one character twice maps it to the lower byte.
    size_t k = 0;
    while (k < high.size() && high[k] != *c) ++k;
    if (k == high.size()) return std::nullopt;
    out += static_cast<char>(0x80 + k);
  }
  return out;
}

}  // namespace wendrake::codepage
