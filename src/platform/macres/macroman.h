// The Mac's own character set for Western languages (Mac Roman), in which the game's strings are
// stored: one byte per character, 0-127 as in ASCII.
#pragma once

#include <optional>
#include <string>

namespace wendrake::macroman {

// The UTF-8 text of Mac Roman bytes. Every byte has a character.
std::string toUtf8(const std::string& bytes);
// The Mac Roman bytes of a UTF-8 text; nullopt when it holds a character that Mac Roman lacks (or
// is not UTF-8).
std::optional<std::string> fromUtf8(const std::string& text);

}  // namespace wendrake::macroman
