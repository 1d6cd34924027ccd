/*
 * Decodes the 32-byte objective record and hands it to the objective filter. The reader notes how
 * much of the record the file held before padding it, and the filter turns those notes into
 * lacking parts.
 */
#include "scenarios/objectiverecord.h"

namespace wendrake {

namespace {
// Offsets inside the record.
constexpr size_t kX = 0;
constexpr size_t kY = 1;
constexpr size_t kValue = 4;
constexpr size_t kName = 8;
constexpr size_t kNameBytesUsed = 20;
constexpr size_t kFlag = 29;
}  // namespace

ObjectiveRecord readObjectiveRecord(BinaryStream& in) {
  std::string bytes = in.read(kObjectiveRecordBytes);
  ObjectiveRecord r;
  r.inFile = !bytes.empty();
  r.holdsPosition = bytes.size() > kY;
  // The name field ends at byte 28, so 28 bytes hold everything but the flag.
  r.holdsObjective = bytes.size() >= kName + kNameBytesUsed;
  r.holdsFlag = bytes.size() > kFlag;
  // Padding lets every offset be read; missing bytes read as 0.
  bytes.resize(kObjectiveRecordBytes, '\0');
  auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
  r.x = byte(kX);
  r.y = byte(kY);
  r.value = byte(kValue);
  r.flag = static_cast<int8_t>(byte(kFlag));
  r.name = nonZeroBytes(std::string_view(bytes).substr(kName, kNameBytesUsed));
  return r;
}

int32_t keepObjectiveRecord(ScenarioContent& content, const ScenarioCut& cut, const ObjectiveRecord& record) {
  // A cut position is noted even though the padded zeros still decide whether the record is kept.
  if (!record.holdsPosition) content.lack(kPartObjectives);
  if (!record.inFile) return 0;
  const int32_t n = content.keepObjective(cut, record.x, record.y);
  if (n && !record.holdsObjective) content.lack(kPartObjectives, n);
  if (n) content.ObjectiveName[n] = record.name.empty() ? unnamedObjective(n) : record.name;
  return n;
}

}  // namespace wendrake
