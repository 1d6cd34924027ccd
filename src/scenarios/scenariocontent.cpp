/*
 * Implements the cut, the objective filter and the small conversions that the scenario readers and
 * writers share. scenarioCut turns pixel bounds into inclusive tile bounds, and keepObjective
 * decides and numbers each objective against that cut. lack and partsLacking record, and then
 * narrow, what an input ended before. The text helpers carry names, values and fields between
 * forms. A reader stores into the arrays only at the index keepObjective returns.
 */
#include "scenarios/scenariocontent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "common/textops.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
// The nearest deployment-tile boundary of a pixel bound.
int32_t nearestTile(int32_t pixels) { return roundToInt32(static_cast<double>(pixels) / kDeploymentTilePixels); }

// The last kept tile before the boundary nearest to an inclusive far bound; -1 is the far edge of a
// whole CC2 map. Either way never before the first kept tile: a cut keeps at least one.
int32_t lastTile(int32_t pixels, int32_t firstTile) {
  // An inclusive far bound of 2279 pixels gives boundary 19 and last tile 18, the same as -1; the
  // near tile is the floor, so a cut never shrinks below one tile.
  return std::max(pixels == -1 ? 18 : nearestTile(pixels) - 1, firstTile);
}
}  // namespace

ScenarioCut scenarioCut(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  ScenarioCut cut;
  cut.CutLeft = nearestTile(left);
  cut.CutRight = lastTile(right, cut.CutLeft);
  cut.CutTop = nearestTile(top);
  cut.CutBottom = lastTile(bottom, cut.CutTop);
  return cut;
}

uint32_t partsLacking(const ScenarioContent& content, int32_t outFormat) {
  const bool btdText = outFormat == 6;
  uint32_t parts = btdText ? kPartMapNumber | kPartObjectives | kPartObjectiveFlag | kPartBtdMapName |
                                 kPartAlliedBriefing | kPartAxisBriefing
                           : kPartMapName | kPartMapNumber | kPartObjectives | kPartBridgeAndSide;
  parts &= content.Lacking;
  // BTD text writes every kept objective; the filter keeps no more than it writes.
  const int32_t written = btdText ? kMaxObjectives : kCC2ObjectiveLines;
  // A lack beyond what the writer writes cannot change the output: for the CC2 writer, an input
  // that ends after eleven kept objectives gives FirstLackingObjective 12, and the objectives are
  // not reported.
  if (content.FirstLackingObjective > written) parts &= ~uint32_t{kPartObjectives};
  return parts;
}

std::string partsText(uint32_t parts) {
  static constexpr std::pair<ScenarioPart, const char*> kNames[] = {
      {kPartMapName, "the map name"},
      {kPartMapNumber, "the map number"},
      {kPartObjectives, "objectives"},
      {kPartObjectiveFlag, "an objective's flag"},
      {kPartBridgeAndSide, "the bridge blow time and the side for the initial setup"},
      {kPartBtdMapName, "the BTD map name"},
      {kPartAlliedBriefing, "the Allied briefing"},
      {kPartAxisBriefing, "the Axis briefing"},
  };
  std::vector<std::string> named;
  for (const auto& [part, name] : kNames)
    if (parts & part) named.push_back(name);
  return listText(named);
}

void ScenarioContent::lack(ScenarioPart part, int32_t kept) {
  Lacking |= part;
  if (part != kPartObjectives) return;
  // With kept 0 the missing objective is the next one: after 3 kept it is 4. Only the smallest
  // index is kept.
  const int32_t first = kept > 0 ? kept : ObjectiveCount + 1;
  if (FirstLackingObjective == 0 || first < FirstLackingObjective) FirstLackingObjective = first;
}

int32_t ScenarioContent::keepObjective(const ScenarioCut& cut, double x, double y) {
  // Bounds are compared as doubles, so 18.5 lies outside a cut that ends at 18.
  if (x < cut.CutLeft || y < cut.CutTop || x > cut.CutRight || y > cut.CutBottom) return 0;
  // Past 100 kept, further objectives inside the cut are dropped, not counted.
  if (ObjectiveCount >= kMaxObjectives) return 0;
  const int32_t n = ++ObjectiveCount;
  // With a cut starting at tile 3, an objective at x 5 is stored as 2.
  ObjectiveX[n] = toInt32(x - cut.CutLeft);
  ObjectiveY[n] = toInt32(y - cut.CutTop);
  return n;
}

std::string mapNameOfNumber(int64_t mapNumber) {
  // -100 gives "Map000", and -107 gives "Map-007".
  const int64_t n = mapNumber + 100;
  std::string digits = decimal(n < 0 ? -n : n);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return std::string("Map") + (n < 0 ? "-" : "") + digits;
}

int32_t cc2ValueOfBtdValue(double value) {
  // 50 gives 10, 51 and 100 give 20, and 101 gives 40.
  if (value <= 50) return 10;
  if (value <= 100) return 20;
  return 40;
}

int32_t clampedCC2Value(int32_t value) { return std::clamp(value, 10, 40); }

std::string unnamedObjective(int32_t n) { return "VL #" + decimal(n); }

std::string nonZeroBytes(std::string_view field) {
  std::string text;
  for (char c : field)
    if (c != '\0') text.push_back(c);
  return text;
}

std::string textBeforeZero(std::string_view field) { return std::string(field.substr(0, field.find('\0'))); }

std::string oneFieldText(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return text;
}

std::string readScenarioLine(LineReader& in, ScenarioPart part, ScenarioContent& content) {
  std::string line;
  if (!in.next(line)) content.lack(part);
  return line;
}

std::string ColumnScan::next() {
  std::string field;
  // Empty columns are skipped, and each call resumes after the column it returned: for "A", TAB,
  // TAB, "5", TAB, "7" the calls return "5" from column 3, then "7".
  do {
    field = Spalte(line_, column_);
    ++column_;
  } while (field.empty() && column_ <= kLastScannedColumn);
  return field;
}

}  // namespace wendrake
