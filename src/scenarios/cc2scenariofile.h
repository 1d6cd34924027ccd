// The CC2 scenario file: a text file of the version line, the map name, ten objective lines, the
// bridge blow time, the side for the initial setup, and an Allied and an Axis setup grid over the
// map's deployment tiles. Fields are separated by TAB; most lines end in a caption for people.
//
// Three users: the reader and the writer of the scenario conversion, and the writer of the file
// `Scenario` of the battle conversion, which copies the battle file's objective and grid lines.
#pragma once

#include <cstdint>
#include <string>

#include "common/lineutils.h"
#include "platform/io/binarystream.h"
#include "scenarios/battlefile.h"
#include "scenarios/scenariocontent.h"

namespace wendrake {

// Lines 2 to 14, the version line having been read by the detection: MapName, the objectives
// inside the cut (values held to 10..40), BridgeBlowTime and InitialSide. Objective lines past the
// end of the file and empty slots ("None" at 0, 0 with value 0) are no objectives. The setup grids
// are not read.
void readCC2Scenario(LineReader& in, const ScenarioCut& cut, ScenarioContent& content);

// Writes objectives 1 to 10 (the defaults above ObjectiveCount) and setup grids generated for the
// cut's columns and rows. Line ends and TABs inside names become blanks.
void writeCC2Scenario(BinaryStream& out, int32_t eolCode, const ScenarioContent& content, const ScenarioCut& cut);

// The generated row r of a setup grid of `columns` cells: the Axis side at the left (half the
// width in the Allied grid, a third in the Axis grid), two cells of no side, the Allied side after
// them; never more cells than columns.
std::string setupRow(int64_t r, int64_t columns, bool alliedGrid);

// The file `Scenario` of a battle, every line ended by CR: the battle's objective lines and its
// grid lines (in both grids) unchanged, 18 grid columns.
void writeBattleScenario(BinaryStream& out, const BattleContent& battle);

}  // namespace wendrake
