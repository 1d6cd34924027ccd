/*
 * Reads a CC3 scenario: the map name from the header, then ten records through the shared record
 * filter. Each record's flag and the rest of the file are ignored.
 */
#include "scenarios/cc3scenariofile.h"

#include "scenarios/objectiverecord.h"

namespace wendrake {

namespace {
constexpr size_t kHeaderBytes = 328;
constexpr size_t kMapNameBytes = 40;
constexpr int kRecords = 10;
}  // namespace

void readCC3Scenario(BinaryStream& in, const ScenarioCut& cut, ScenarioContent& content) {
  const std::string header = in.read(kHeaderBytes);
  // Only a header cut before the map name's 40 bytes makes it lacking.
  if (header.size() < kMapNameBytes) content.Lacking |= kPartMapName;
  content.MapName = nonZeroBytes(std::string_view(header).substr(0, kMapNameBytes));
  for (int i = 0; i < kRecords; ++i) {
    const ObjectiveRecord record = readObjectiveRecord(in);
    if (int32_t n = keepObjectiveRecord(content, cut, record)) content.ObjectiveValue[n] = clampedCC2Value(record.value);
  }
  content.MapNumber = 0;
  content.BridgeBlowTime = 0;
  content.InitialSide = 0;
}

}  // namespace wendrake
