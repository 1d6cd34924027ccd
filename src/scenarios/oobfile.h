// The order-of-battle files AlOOB and AxOOB that the battle conversion writes: five fixed head
// lines, one line per team word of the side, and "@". Every line ends with CR.
#pragma once

#include <string>
#include <vector>

#include "platform/io/binarystream.h"

namespace wendrake {

// Writes one side's file. A word whose leading number is negative gets no team line; every other
// word is written unchanged.
void writeOrderOfBattle(BinaryStream& out, const std::vector<std::string>& teams);

}  // namespace wendrake
