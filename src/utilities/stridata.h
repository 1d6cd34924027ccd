// The game's string resource ('stri', ID 1000 in the Mac executable's resource fork) and its text
// export. Every number big-endian:
//   0  tag "stri"
//   4  count N (written unsigned, read signed)
//   8  N offsets, each counted from byte 8: string k starts at 8 + offset k
//   then the strings, each its bytes and one 0 byte
// Strings are bytes (Mac Roman text) and pass through unchanged. A reader finds each string by its
// own offset alone; the writer lays them out in entry order without gaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendrake {

inline constexpr const char* kStriType = "stri";
constexpr int16_t kStriResourceID = 1000;
inline constexpr const char* kStriResourceName = "CC Strings";

struct StriEntry {
  std::string text;
  bool controlChars = false;  // a byte of 1 to 31
};

struct StriData {
  std::string tag;  // the first four bytes (fewer when the data is shorter)
  int32_t count = 0;
  std::vector<StriEntry> entries;  // one per offset slot, only for a positive count
  bool tagIsStri() const { return tag == kStriType; }
};

// Reads the entries of the offset slots that lie wholly inside the data, however large the count
// claims to be; an offset outside the data gives an empty entry, a string without its 0 byte ends
// with the data.
StriData ParseStriData(const std::string& data);
std::string BuildStriData(const std::vector<std::string>& rows);
// "(fits to CC2 v1.0 and Demo)" for 924 entries, "(fits to CC2 v2.0b)" for 925, otherwise
// "(unknown number of entries)".
std::string StriCountComment(int32_t count);
// The export text: the file-name line, the ID line, the count line and one line per row, each
// ended by CR.
std::string StriExportText(const std::string& fileNameLine, const std::vector<std::string>& rows);

}  // namespace wendrake
