// The 32-byte objective record that the binary scenario forms share (the CC3 scenario and the
// CC4/CC5 BTD file). Every field is a single byte, so no byte order applies.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/binarystream.h"
#include "scenarios/scenariocontent.h"

namespace wendrake {

constexpr size_t kObjectiveRecordBytes = 32;

struct ObjectiveRecord {
  // What the file holds of the record; bytes 2, 3, 5 to 7, 28, 30 and 31 are read by no one.
  bool inFile = false;          // any of it: a record wholly past the end of the file is no objective
  bool holdsPosition = false;   // x and y, which decide whether the record is kept
  bool holdsObjective = false;  // the position, the value and the name: all a kept record gives every form
  bool holdsFlag = false;       // the flag too
  int32_t x = 0;        // deployment-tile column, 0..255
  int32_t y = 0;        // deployment-tile row, 0..255
  int32_t value = 0;    // 0..255, mapped by each form
  int32_t flag = 0;     // signed byte; used by the BTD form only
  std::string name;     // the bytes other than 0 among the name field's first 20
};

// Reads one record whole; bytes past the end of the file read as 0.
ObjectiveRecord readObjectiveRecord(BinaryStream& in);

// Applies the objective filter to a record and, when it is kept, stores its name ("VL #" + n for a
// record without one); returns the index of the kept objective, 0 when it was dropped. A record
// the file does not hold is no objective. The objectives are lacking where the file cuts what decides
// the filter, or what a kept record gives; a dropped record needs no more than its position, and the
// flag is the reader's to judge, since only the BTD form has one.
int32_t keepObjectiveRecord(ScenarioContent& content, const ScenarioCut& cut, const ObjectiveRecord& record);

}  // namespace wendrake
