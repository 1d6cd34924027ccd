// The CC3 scenario file, read only: a 40-byte map name at the start of a 328-byte header, then ten
// 32-byte objective records. Nothing after them is read.
#pragma once

#include "platform/io/binarystream.h"
#include "scenarios/scenariocontent.h"

namespace wendrake {

// Reads from the stream's start: MapName and the objectives inside the cut, values held to 10..40;
// MapNumber, BridgeBlowTime and InitialSide become 0. A short file is read as far as it goes.
void readCC3Scenario(BinaryStream& in, const ScenarioCut& cut, ScenarioContent& content);

}  // namespace wendrake
