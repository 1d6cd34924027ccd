#include "scenarios/btdfile.h"

#include "scenarios/objectiverecord.h"

namespace wendrake {

namespace {
constexpr int kRecordsCC4 = 10;
constexpr int kRecordsCC5 = 16;
constexpr size_t kMapNameBytes = 9;
constexpr size_t kBriefingBytes = 4096;

// The text before the first byte 0 of a field of `bytes`. A field cut short before any 0 may have
// lost text, but only text within the `used` bytes the writers take makes `part` lacking.
std::string textField(BinaryStream& in, size_t bytes, size_t used, ScenarioPart part, ScenarioContent& content) {
  const std::string field = in.read(bytes);
  if (field.size() < used && field.find('\0') == std::string::npos) content.Lacking |= part;
  return textBeforeZero(field);
}
}  // namespace

void readBtdFile(BinaryStream& in, int32_t form, const ScenarioCut& cut, ScenarioContent& content) {
  if (in.eof()) content.Lacking |= kPartMapNumber;
  const int32_t mapNumber = in.readUInt8();
  content.MapNumber = mapNumber;
  content.MapName = mapNameOfNumber(mapNumber);
  const int records = form == 5 ? kRecordsCC5 : kRecordsCC4;
  for (int i = 0; i < records; ++i) {
    const ObjectiveRecord record = readObjectiveRecord(in);
    if (int32_t n = keepObjectiveRecord(content, cut, record)) {
      content.ObjectiveValue[n] = cc2ValueOfBtdValue(record.value);
      content.ObjectiveFlag[n] = record.flag;
      // Only BTD text takes the flag, so a record cut just before it costs the CC2 scenario nothing.
      if (record.holdsObjective && !record.holdsFlag) content.Lacking |= kPartObjectiveFlag;
    }
  }
  content.BtdMapName = textField(in, kMapNameBytes, kBtdMapNameWritten, kPartBtdMapName, content);
  content.AlliedBriefing = textField(in, kBriefingBytes, kBriefingBytes, kPartAlliedBriefing, content);
  content.AxisBriefing = textField(in, kBriefingBytes, kBriefingBytes, kPartAxisBriefing, content);
  content.BridgeBlowTime = 0;
  content.InitialSide = 0;
}

}  // namespace wendrake
