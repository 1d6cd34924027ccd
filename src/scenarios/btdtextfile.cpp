/*
 * Moves a scenario between memory and the WaR/TLD BTD text form. The reader fills a
 * ScenarioContent line by line and passes each objective through the cut filter; the writer emits
 * the content that some reader filled. Values shrink to the CC2 scale on reading and grow by
 * kValueScale on writing, so a stored 20 is written as 100.
 */
#include "scenarios/btdtextfile.h"

#include <algorithm>

#include "common/lineutils.h"
#include "common/textops.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
constexpr int64_t kValueScale = 5;
}  // namespace

void readBtdText(LineReader& in, const std::string& dateLine, const ScenarioCut& cut, ScenarioContent& content) {
  auto lineOf = [&](ScenarioPart part) { return readScenarioLine(in, part, content); };
  content.ScenarioDate = dateLine;
  content.MapNumber = leadingInt32(Spalte(lineOf(kPartMapNumber), 1));
  content.MapName = mapNameOfNumber(content.MapNumber);
  const int32_t count = leadingInt32(Spalte(lineOf(kPartObjectives), 1));
  // A count larger than the file stops at its end: lines past it are no objectives.
  std::string line;
  for (int32_t i = 0; i < count; ++i) {
    if (!in.next(line)) {
      content.lack(kPartObjectives);
      break;
    }
    // The name is column 1, but the scan starts at column 2, so value, x, y and flag are the first
    // four non-empty columns after the name; doubled TABs do not shift them.
    ColumnScan scan(line);
    const double value = leadingNumber(scan.next());
    const double x = leadingNumber(scan.next());
    const double y = leadingNumber(scan.next());
    const int32_t flag = leadingInt32(scan.next());
    // Only a kept objective gets a name, value and flag, and n counts kept objectives only, so one
    // the cut drops leaves no gap in the arrays.
    if (int32_t n = content.keepObjective(cut, x, y)) {
      content.ObjectiveName[n] = Spalte(line, 1);
      content.ObjectiveValue[n] = cc2ValueOfBtdValue(value);
      content.ObjectiveFlag[n] = flag;
    }
  }
  content.BtdMapName = lineOf(kPartBtdMapName);
  content.AlliedBriefing = lineOf(kPartAlliedBriefing);
  content.AxisBriefing = lineOf(kPartAxisBriefing);
  content.BridgeBlowTime = 0;
  content.InitialSide = 0;
}

void writeBtdText(BinaryStream& out, int32_t eolCode, const ScenarioContent& content) {
  gmWriteLine(out, eolCode, content.ScenarioDate);
  gmWriteLine(out, eolCode, decimal(content.MapNumber));
  gmWriteLine(out, eolCode, decimal(content.ObjectiveCount));
  // The loop is held to the arrays' last index, and X and Y are written as stored, already
  // relative to the cut.
  for (int32_t n = 1; n <= std::min(content.ObjectiveCount, kMaxObjectives); ++n) {
    gmWriteLine(out, eolCode,
                oneFieldText(content.ObjectiveName[n]) + '\t' + decimal(content.ObjectiveValue[n] * kValueScale) +
                    '\t' + decimal(content.ObjectiveX[n]) + '\t' + decimal(content.ObjectiveY[n]) + '\t' +
                    decimal(content.ObjectiveFlag[n]));
  }
  // Only the 8 bytes that partsLacking and the binary reader judge are written.
  gmWriteLine(out, eolCode, oneFieldText(content.BtdMapName.substr(0, kBtdMapNameWritten)));
  gmWriteLine(out, eolCode, oneFieldText(content.AlliedBriefing));
  gmWriteLine(out, eolCode, oneFieldText(content.AxisBriefing));
}

}  // namespace wendrake
