// The binary BTD file of CC4 and CC5, read only: the magic 36 07 31 01, a map number byte, 10 (CC4)
// or 16 (CC5) objective records of 32 bytes, a 9-byte map name and two 4096-byte briefings.
#pragma once

#include <cstdint>

#include "platform/io/binarystream.h"
#include "scenarios/scenariocontent.h"

namespace wendrake {

// Reads from byte 4, right after the magic. `form` 4 reads the CC4 layout, 5 the CC5 layout.
// Values map to 10, 20 or 40; MapName is made from the map number; BridgeBlowTime and InitialSide
// become 0. A short file is read as far as it goes.
void readBtdFile(BinaryStream& in, int32_t form, const ScenarioCut& cut, ScenarioContent& content);

}  // namespace wendrake
