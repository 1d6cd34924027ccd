// Single-byte code pages (Mac Roman, Windows-1252, ...): bytes 0-127 as in ASCII, bytes 128-255
// through a table of 128 characters, turned into UTF-8 text and back.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace wendrake::codepage {

// The characters of bytes 0x80 to 0xFF, in byte order.
using HighHalf = std::array<char16_t, 128>;

// The UTF-8 text of the bytes. Every byte has a character.
std::string toUtf8(const std::string& bytes, const HighHalf& high);
// The bytes of a UTF-8 text; nullopt when it holds a character the code page lacks, or is not
// UTF-8.
std::optional<std::string> fromUtf8(const std::string& text, const HighHalf& high);

}  // namespace wendrake::codepage
