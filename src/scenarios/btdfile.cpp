#include "scenarios/btdfile.h"

#include "scenarios/objectiverecord.h"

namespace wendrake {

namespace {
constexpr int kRecordsCC4 = 10;
constexpr int kRecordsCC5 = 16;
constexpr size_t kMapNameBytes = 9;
constexpr size_t kBriefingBytes = 4096;
}  // namespace

void readBtdFile(BinaryStream& in, int32_t form, const ScenarioCut& cut, ScenarioContent& content) {
  const int32_t mapNumber = in.readUInt8();
  content.MapNumber = mapNumber;
  content.MapName = mapNameOfNumber(mapNumber);
  const int records = form == 5 ? kRecordsCC5 : kRecordsCC4;
  for (int i = 0; i < records; ++i) {
    const ObjectiveRecord record = readObjectiveRecord(in);
    if (int32_t n = keepObjectiveRecord(content, cut, record)) {
      content.ObjectiveValue[n] = cc2ValueOfBtdValue(record.value);
      content.ObjectiveFlag[n] = record.flag;
    }
  }
  content.BtdMapName = textBeforeZero(in.read(kMapNameBytes));
  content.AlliedBriefing = textBeforeZero(in.read(kBriefingBytes));
  content.AxisBriefing = textBeforeZero(in.read(kBriefingBytes));
  content.BridgeBlowTime = 0;
  content.InitialSide = 0;
}

}  // namespace wendrake
