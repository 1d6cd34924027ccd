/*
 * Turns a 'stri' resource's bytes into entries and back, and renders the list's rows as export
 * text. The parser bounds every read by the data's length, and the builder writes offsets in the
 * form the parser reads back.
 */
#include "utilities/stridata.h"

#include <algorithm>

#include "common/utilities.h"

namespace wendrake {

namespace {
constexpr size_t kTableStart = 8;
}  // namespace

StriData ParseStriData(const std::string& data) {
  StriData d;
  d.tag = data.substr(0, 4);
  d.count = gmStringStoredToLongWord(data.size() > 4 ? data.substr(4, 4) : std::string());
  if (d.count <= 0) return d;
  // Only slots wholly inside the data are read. For example, 20 bytes give (20 - 8) / 4 = 3 slots,
  // so a claimed count of 924 yields just three entries.
  const int64_t slots = data.size() >= kTableStart ? static_cast<int64_t>(data.size() - kTableStart) / 4 : 0;
  const int64_t n = std::min<int64_t>(d.count, slots);
  d.entries.reserve(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    const int64_t offset = gmStringStoredToLongWord(data.substr(kTableStart + 4 * k, 4));
    const int64_t start = static_cast<int64_t>(kTableStart) + offset;
    StriEntry e;
    // A negative or too large offset leaves its entry empty, but the slot still takes a row, so
    // row k keeps matching slot k.
    if (start >= 0 && start < static_cast<int64_t>(data.size())) {
      size_t end = data.find('\0', static_cast<size_t>(start));
      if (end == std::string::npos) end = data.size();
      e.text = data.substr(static_cast<size_t>(start), end - static_cast<size_t>(start));
      for (char c : e.text) e.controlChars = e.controlChars || (c >= 1 && c <= 31);
    }
    d.entries.push_back(std::move(e));
  }
  return d;
}

std::string BuildStriData(const std::vector<std::string>& rows) {
  const auto n = static_cast<int32_t>(rows.size());
  std::string data = std::string(kStriType) + gmIntegerToStringStored(n);
  // The first string starts right after the N offsets. Rows "ab" and "c" get offsets 8 and 11,
  // both counted from byte 8.
  int64_t offset = 4 * int64_t{n};
  for (const auto& row : rows) {
    data += gmIntegerToStringStored(static_cast<int32_t>(offset));
    offset += static_cast<int64_t>(row.size()) + 1;
  }
  for (const auto& row : rows) {
    data += row;
    data += '\0';
  }
  return data;
}

std::string StriCountComment(int32_t count) {
  if (count == 924) return "(fits to CC2 v1.0 and Demo)";
  if (count == 925) return "(fits to CC2 v2.0b)";
  return "(unknown number of entries)";
}

std::string StriExportText(const std::string& fileNameLine, const std::vector<std::string>& rows) {
  std::string text = fileNameLine + "\r'stri'-resource-ID=" + std::to_string(kStriResourceID) + "\r" + kStriType +
                     ", " + std::to_string(rows.size()) + " entries\r";
  for (const auto& row : rows) text += row + "\r";
  return text;
}

}  // namespace wendrake
