// The scenario in memory of one scenario conversion, the cut in deployment tiles, and the objective
// filter every scenario reader applies. One reader fills a ScenarioContent, one writer reads it; what
// a form does not carry reaches the other form as the default set here.
//
// A typical reader:
//   ScenarioContent content;                        // every field at its default
//   ScenarioCut cut = scenarioCut(left, right, top, bottom);
//   ... for each objective of the input, in file order:
//   if (int32_t n = content.keepObjective(cut, x, y)) { content.ObjectiveName[n] = ...; ... }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/lineutils.h"
#include "platform/io/binarystream.h"

namespace wendrake {

// Objectives kept by one conversion at the most; index 0 of the arrays is never filled.
constexpr int32_t kMaxObjectives = 100;
// A deployment tile ("Mega-Tile" in the files' captions): 3 x 3 elevation tiles.
constexpr int32_t kDeploymentTilePixels = 120;
// Column scans look for a field no further than this column.
constexpr int32_t kLastScannedColumn = 30;

// The kept deployment tiles, inclusive, counted from 0 at the map's left and top edge.
struct ScenarioCut {
  int32_t CutLeft = 0;
  int32_t CutRight = 18;
  int32_t CutTop = 0;
  int32_t CutBottom = 18;

  int64_t CutColumns() const { return int64_t{CutRight} - CutLeft + 1; }
  int64_t CutRows() const { return int64_t{CutBottom} - CutTop + 1; }
};

// The cut of an inclusive pixel range: each edge to the nearest deployment-tile boundary; -1 for
// the right or bottom bound stands for the 19 deployment tiles of a whole CC2 map. A range that
// rounds to no whole tile (a near edge past tile 18 with an open far edge too) keeps the one tile at
// its near edge, so a scenario always keeps a grid.
ScenarioCut scenarioCut(int32_t left, int32_t right, int32_t top, int32_t bottom);

// The parts of a scenario a reader can lack when its input ends before them. Each writer needs some.
enum ScenarioPart : uint32_t {
  kPartMapName = 1,          // the map name of the CC2 and CC3 scenario
  kPartMapNumber = 2,        // the map number of the BTD forms (the CC2 map name is made from it)
  kPartObjectives = 4,       // objective lines, the position, value or name of a record, or the count
  kPartBridgeAndSide = 8,    // the CC2 scenario's bridge blow time and initial side
  kPartBtdMapName = 16,      // the map name of the BTD forms
  kPartAlliedBriefing = 32,  // the briefings of the BTD forms, each on its own
  kPartAxisBriefing = 64,
  kPartObjectiveFlag = 128,  // the flag of a kept BTD record that holds the rest of what is used
};
// The objective lines of a CC2 scenario: its writer takes the first ten kept objectives only.
constexpr int32_t kCC2ObjectiveLines = 10;
// The bytes of the BTD map name that BTD text takes; a binary field cut after them lacks nothing.
constexpr size_t kBtdMapNameWritten = 8;
// "the map name, objectives and ...": the parts named in `parts`, for a report.
std::string partsText(uint32_t parts);

struct ScenarioContent {
  ScenarioContent() {
    ObjectiveName.fill("None");
    ObjectiveFlag.fill(-1);
  }

  // Kept objectives at indices 1 .. ObjectiveCount, in the order the reader met them.
  std::array<std::string, kMaxObjectives + 1> ObjectiveName;
  std::array<int32_t, kMaxObjectives + 1> ObjectiveX{};  // deployment tiles from CutLeft
  std::array<int32_t, kMaxObjectives + 1> ObjectiveY{};  // deployment tiles from CutTop
  std::array<int32_t, kMaxObjectives + 1> ObjectiveValue{};
  std::array<int32_t, kMaxObjectives + 1> ObjectiveFlag;  // carried by the BTD forms only
  int32_t ObjectiveCount = 0;

  std::string ScenarioDate = "19990326";
  std::string MapName;  // the CC2 scenario's "Map Name" line
  std::string BtdMapName = "MapName0";
  std::string AlliedBriefing = "Allied briefing text here.";
  std::string AxisBriefing = "Axis briefing text here.";
  int32_t MapNumber = 0;
  int32_t BridgeBlowTime = 0;
  int32_t InitialSide = 0;
  // ScenarioPart bits: what the input ended before the reader had read.
  uint32_t Lacking = 0;
  // The first kept objective the input may lack: the one it would have kept next where it ended, or
  // a kept one that lacks part of itself. 0 where none lacks.
  int32_t FirstLackingObjective = 0;

  // Notes a part the input ended before. For the objectives, `kept` names a kept objective that lacks
  // part of itself; 0 means that the next one to be kept is missing.
  void lack(ScenarioPart part, int32_t kept = 0);

  // The objective filter: an objective at (x, y) inside the cut (all four bounds inclusive) is
  // kept while fewer than 100 are. A kept one takes the next index and its position relative to
  // the cut; the index is returned, so the reader stores the other attributes there. 0: dropped.
  int32_t keepObjective(const ScenarioCut& cut, double x, double y);
};

// What the input lacks of what the writer of `outFormat` (2 the CC2 scenario, 6 BTD text) takes: a
// part the writer does not take, or an objective past those it writes (the CC2 scenario's first ten),
// costs the output nothing.
uint32_t partsLacking(const ScenarioContent& content, int32_t outFormat);

// "Map" followed by the map number plus 100 in at least three digits: 7 gives "Map107".
std::string mapNameOfNumber(int64_t mapNumber);
// A BTD objective value (five times the CC2 value) in the CC2 scale: 10, 20 or 40.
int32_t cc2ValueOfBtdValue(double value);
// A CC2 or CC3 objective value held to the CC2 range 10..40.
int32_t clampedCC2Value(int32_t value);
// The name of the n-th kept objective whose name field held nothing.
std::string unnamedObjective(int32_t n);
// The bytes of `field` other than 0, in order (the binary forms pad names with zeros anywhere).
std::string nonZeroBytes(std::string_view field);
// The text before the first byte 0 of `field` (all of it without one).
std::string textBeforeZero(std::string_view field);
// A name or briefing with CR, LF and TAB made blanks, so that it stays one field of one line.
std::string oneFieldText(std::string text);

// The next line of a text form, for `part`: a line the file no longer holds, or one the reader gives up
// on (a NUL byte in it), reads as empty and makes the part lacking.
std::string readScenarioLine(LineReader& in, ScenarioPart part, ScenarioContent& content);

// The fields of an objective line taken in turn: each is the first non-empty TAB-separated column
// after the previous field, searched no further than column 30 (a search that starts beyond it
// reads that single column). The first field is searched from column 2.
class ColumnScan {
 public:
  explicit ColumnScan(const std::string& line) : line_(line) {}
  std::string next();

 private:
  const std::string& line_;
  int32_t column_ = 2;
};

}  // namespace wendrake
