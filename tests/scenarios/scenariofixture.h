// Scenario files built by hand for the scenario tests, and the engine fixture they run in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/lineutils.h"
#include "platform/io/binarystream.h"
#include "platform/io/outputfile.h"
#include "scenarios/scenariocontent.h"
#include "support/bgmfiles.h"
#include "support/mapfixtures.h"

namespace wendrake::test {

// Joins lines, each followed by `eol`.
inline std::string joinLines(const std::vector<std::string>& lines, const std::string& eol) {
  std::string s;
  for (const auto& l : lines) s += l + eol;
  return s;
}

// A CC2 scenario as the game's editor lays it out: version, map name, ten objective lines, bridge
// blow time, initial side, and a one-row grid per side that the reader never looks at.
inline std::string cc2ScenarioFile(const std::string& mapName, std::vector<std::string> objectives,
                                   const std::string& eol = "\r", const std::string& blowTime = "3",
                                   const std::string& side = "1") {
  while (objectives.size() < 10) objectives.push_back("None\t\t0\t0\t0\tcaption");
  std::vector<std::string> lines{"44\t\t\t\t\tVersion", mapName + "\t\t\t\t\tMap Name"};
  lines.insert(lines.end(), objectives.begin(), objectives.end());
  lines.insert(lines.end(), {blowTime + "\t\t\t\t\tBridge Blow Time", side + "\t\t\t\t\tSide",
                             "Allied Starting Setup", "Mega-X\t1", "& Mega-Y", "0\t1", "#", "Axis Starting Setup",
                             "Mega-X\t1", "& Mega-Y", "0\t2", "#"});
  return joinLines(lines, eol);
}

// An objective line of a CC2 scenario.
inline std::string cc2Objective(const std::string& name, int x, int y, int value) {
  return name + "\t\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(value) + "\tcaption";
}

// 32-byte objective record of the binary forms; `name` is copied into the name field as given.
inline std::string objectiveRecord(uint8_t x, uint8_t y, uint8_t value, const std::string& name, uint8_t flag = 0) {
  std::string r(32, '\0');
  r[0] = char(x);
  r[1] = char(y);
  r[4] = char(value);
  r.replace(8, name.size(), name);
  r[29] = char(flag);
  return r;
}

inline const std::string kBtdMagic("\x36\x07\x31\x01", 4);

// A binary BTD file: magic, map number, the records (padded with empty records to `records`), the
// 9-byte map name field and two 4096-byte briefing fields, each padded with zeros.
inline std::string btdFile(uint8_t mapNumber, std::vector<std::string> recs, size_t records,
                           const std::string& mapName, const std::string& allied, const std::string& axis) {
  while (recs.size() < records) recs.push_back(objectiveRecord(0, 0, 0, ""));
  std::string s = kBtdMagic + char(mapNumber);
  for (const auto& r : recs) s += r;
  auto field = [](std::string t, size_t n) {
    t.resize(n, '\0');
    return t;
  };
  return s + field(mapName, 9) + field(allied, 4096) + field(axis, 4096);
}

class ScenarioEngineTest : public EngineTest {
 protected:
  // The bytes a writer puts into a new file of the kind.
  std::string written(const std::function<void(BinaryStream&)>& write, const char* kind = "special/CC2DATA") {
    auto out = FileItem(dir.file("written")).createBinaryFile(kind);
    EXPECT_TRUE(out);
    if (!out) return {};
    write(*out);
    EXPECT_TRUE(out->replace().outcome == OutputOutcome::Written);
    return readFile(dir.file("written"));
  }
  // Reads a text form as the conversion does: the end-of-line code found for the file, the first
  // line read, then `reader(lines, firstLine, content)`.
  template <class Reader>
  ScenarioContent readTextForm(const std::string& bytes, Reader reader) {
    ScenarioContent content;
    const std::string path = put("in", bytes);
    const int32_t eol = gmDetermineFileDelimiter(FileItem(path));
    auto in = BinaryStream::openForReading(path);
    LineReader lines(*in, eol);
    std::string firstLine;
    lines.next(firstLine);
    reader(lines, firstLine, content);
    return content;
  }
  // A stream over `bytes`, for the readers.
  std::unique_ptr<BinaryStream> streamOf(const std::string& bytes, const std::string& name = "input") {
    return BinaryStream::openForReading(put(name, bytes));
  }
};

}  // namespace wendrake::test
