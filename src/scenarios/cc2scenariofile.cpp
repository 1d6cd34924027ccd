/*
 * Reads and writes the CC2 scenario text form for two conversions. readCC2Scenario fills a
 * ScenarioContent through the shared objective filter. writeCC2Scenario writes such a content back
 * and generates both setup grids from the cut with setupRow. writeBattleScenario copies a battle
 * file's objective and grid lines into the same layout, with commented captions and CR line ends.
 * Both writers use writeSetupBlock and a Captions set, so their head lines differ only in caption
 * text.
 */
#include "scenarios/cc2scenariofile.h"

#include <algorithm>
#include <vector>

#include "common/lineutils.h"
#include "common/textops.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
// A battle grid is written with 18 column numbers, whatever the width of its copied rows.
constexpr int64_t kBattleGridColumns = 18;
inline constexpr const char* kUnnamedMap = "made with Wen-drake by Veln";
// Five TABs separate each value from its caption.
const std::string kTabs5(5, '\t');

// The captions of the two writers' head lines: the conversion writes them bare, the battle
// conversion behind "// ".
struct Captions {
  const char* version;
  const char* objective;
  const char* bridgeBlowTime;
  const char* initialSide;
};
constexpr Captions kScenarioCaptions{"Version", "Name, Location (X, Y) and Value of Objective", "Bridge Blow Time",
                                     "Side to use for Initial Setup"};
constexpr Captions kBattleCaptions{"// Version", "// Name, Location (X, Y) and Value of Objective",
                                   "// Bridge Blow Time", "// Side to use for initial setup"};

// With 3 columns the line is "Mega-X", TAB 1, TAB 2, TAB 3.
std::string megaXLine(int64_t columns) {
  std::string line = "Mega-X";
  for (int64_t c = 1; c <= columns; ++c) line += '\t' + decimal(c);
  return line;
}

// One setup block: its title, the column numbers, the caption line, the rows and what closes them.
void writeSetupBlock(BinaryStream& out, int32_t eolCode, const char* title, int64_t columns,
                     const std::vector<std::string>& rows) {
  // The rows are written as given, so the caller must supply the closing "#" line.
  gmWriteLine(out, eolCode, title);
  gmWriteLine(out, eolCode, megaXLine(columns));
  gmWriteLine(out, eolCode, "& Mega-Y" + kTabs5 + "Mega-Tile Setup (1- Allied, 2-Axis, 0 - None)");
  for (const auto& row : rows) gmWriteLine(out, eolCode, row);
}

constexpr const char* kAlliedTitle = "Allied Starting Setup";
constexpr const char* kAxisTitle = "Axis Starting Setup";
}  // namespace

void readCC2Scenario(LineReader& in, const ScenarioCut& cut, ScenarioContent& content) {
  auto lineOf = [&](ScenarioPart part) { return readScenarioLine(in, part, content); };
  // Only the first column is the name; the caption after the TABs is dropped.
  content.MapName = Spalte(lineOf(kPartMapName), 1);
  std::string line;
  // Ten lines are taken whatever they hold, so the bridge line is always the one after them; a
  // missing line still counts toward the ten.
  for (int i = 0; i < kCC2ObjectiveLines; ++i) {
    if (!in.next(line)) {
      content.lack(kPartObjectives);  // a line the file does not hold is no objective
      continue;
    }
    // Column 1 is the name; the scan finds x, y and value in the non-empty columns after it.
    ColumnScan scan(line);
    const double x = leadingNumber(scan.next());
    const double y = leadingNumber(scan.next());
    const double value = leadingNumber(scan.next());
    const std::string name = Spalte(line, 1);
    if (name == "None" && x == 0 && y == 0 && value == 0) continue;  // an empty slot as written
    if (int32_t n = content.keepObjective(cut, x, y)) {
      content.ObjectiveName[n] = name;
      // A written 5 becomes 10, and 55 becomes 40.
      content.ObjectiveValue[n] = clampedCC2Value(toInt32(value));
    }
  }
  content.BridgeBlowTime = leadingInt32(Spalte(lineOf(kPartBridgeAndSide), 1));
  content.InitialSide = leadingInt32(Spalte(lineOf(kPartBridgeAndSide), 1));
}

std::string setupRow(int64_t r, int64_t columns, bool alliedGrid) {
  // With 18 columns the Allied grid gives the Axis 9 cells, then 2 of no side and 7 Allied; the
  // Axis grid gives 6, 2 and 10.
  const int64_t axis = alliedGrid ? columns / 2 : columns / 3;
  std::string row = decimal(r);
  int64_t cells = 0;
  // cells caps the row: with 1 column the Axis share is 0, one "0" cell fits, and the Allied count
  // of -1 adds nothing, giving r, TAB, 0.
  auto add = [&](const char* cell, int64_t count) {
    for (int64_t i = 0; i < count && cells < columns; ++i, ++cells) {
      row += '\t';
      row += cell;
    }
  };
  add("2", axis);
  add("0", 2);
  add("1", columns - axis - 2);
  return row;
}

void writeCC2Scenario(BinaryStream& out, int32_t eolCode, const ScenarioContent& content, const ScenarioCut& cut) {
  const Captions& c = kScenarioCaptions;
  gmWriteLine(out, eolCode, "44" + kTabs5 + c.version);
  // An empty map name gets a fixed placeholder, so the field is never blank.
  const std::string mapName = content.MapName.empty() ? kUnnamedMap : oneFieldText(content.MapName);
  gmWriteLine(out, eolCode, mapName + kTabs5 + "Map Name");
  for (int n = 1; n <= kCC2ObjectiveLines; ++n) {
    gmWriteLine(out, eolCode,
                oneFieldText(content.ObjectiveName[n]) + "\t\t" + decimal(content.ObjectiveX[n]) + '\t' +
                    decimal(content.ObjectiveY[n]) + '\t' + decimal(content.ObjectiveValue[n]) + '\t' + c.objective);
  }
  gmWriteLine(out, eolCode, decimal(std::max(content.BridgeBlowTime, 0)) + kTabs5 + c.bridgeBlowTime);
  gmWriteLine(out, eolCode, decimal(std::clamp(content.InitialSide, 0, 1)) + kTabs5 + c.initialSide);

  const int64_t columns = std::max<int64_t>(cut.CutColumns(), 0);
  const int64_t rows = std::max<int64_t>(cut.CutRows(), 0);
  // The Allied grid comes first; each grid regenerates its rows with its own split and ends with
  // its own "#".
  for (bool allied : {true, false}) {
    std::vector<std::string> lines;
    // Rows are numbered from 0.
    for (int64_t r = 0; r < rows; ++r) lines.push_back(setupRow(r, columns, allied));
    lines.push_back("#");
    writeSetupBlock(out, eolCode, allied ? kAlliedTitle : kAxisTitle, columns, lines);
  }
}

void writeBattleScenario(BinaryStream& out, const BattleContent& battle) {
  // Battle outputs always end lines with CR, whatever the battle file used.
  const int32_t eol = kEolCR;
  const Captions& c = kBattleCaptions;
  gmWriteLine(out, eol, "44" + kTabs5 + c.version);
  gmWriteLine(out, eol,
              "Map" + battle.BattleMapNumber + kTabs5 + "// Map name; created from battle: " + battle.BattleTitle);
  // Each objective line is the battle's own text, or the default "None" line, then two TABs and
  // the caption.
  for (int n = 1; n <= kCC2ObjectiveLines; ++n) gmWriteLine(out, eol, battle.BattleObjectives[n] + "\t\t" + c.objective);
  gmWriteLine(out, eol, "0" + kTabs5 + c.bridgeBlowTime);
  gmWriteLine(out, eol, "0" + kTabs5 + c.initialSide);
  // Both grids are the battle's one grid, including the "#" line that readBattleFile always adds.
  writeSetupBlock(out, eol, kAlliedTitle, kBattleGridColumns, battle.SetupGridLines);
  writeSetupBlock(out, eol, kAxisTitle, kBattleGridColumns, battle.SetupGridLines);
}

}  // namespace wendrake
