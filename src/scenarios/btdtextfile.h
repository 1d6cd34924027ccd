// The WaR/TLD BTD text file: a date line, the map number, the objective count, one TAB-separated
// line per objective (name, value x 5, x, y, flag), the map name and the two briefing lines.
#pragma once

#include <cstdint>
#include <string>

#include "common/lineutils.h"
#include "platform/io/binarystream.h"
#include "scenarios/scenariocontent.h"

namespace wendrake {

// Reads from the second line on; `dateLine` is the first line, which the detection has read.
// Fields are found by the column scan, values map to 10, 20 or 40; MapName is made from the map
// number; BridgeBlowTime and InitialSide become 0. The objective count is believed only as far as
// the file holds lines.
void readBtdText(LineReader& in, const std::string& dateLine, const ScenarioCut& cut,
                 ScenarioContent& content);

// Writes ScenarioDate, MapNumber, the kept objectives, the first 8 bytes of BtdMapName and the two
// briefings, each line ended by the line end of `eolCode`. Line ends and TABs inside names and
// briefings become blanks, so the file reads back line for line.
void writeBtdText(BinaryStream& out, int32_t eolCode, const ScenarioContent& content);

}  // namespace wendrake
