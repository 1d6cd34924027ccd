/*
 * Writes one side's order of battle: fixed head lines, then one line per team word with fixed
 * fields after it, and "@" at the end.
 */
#include "scenarios/oobfile.h"

#include "common/lineutils.h"
#include "platform/io/textnumber.h"

namespace wendrake {

void writeOrderOfBattle(BinaryStream& out, const std::vector<std::string>& teams) {
  const int32_t eol = kEolCR;
  gmWriteLine(out, eol, "41\t\t\t\t\t// Version");
  gmWriteLine(out, eol, "44\t9\t17\t13\t\t// Date of reinforcements");
  gmWriteLine(out, eol, "Team\t\t\tForced Setup");
  gmWriteLine(out, eol, "Class\tRank\tMega-X\tMega-Y\tDirection\tMap");
  gmWriteLine(out, eol, "&");
  for (const auto& word : teams)
    if (leadingNumber(word) >= 0) gmWriteLine(out, eol, word + "\t4\t-1\t-1\t-1\t-1\t");
  gmWriteLine(out, eol, "@");
}

}  // namespace wendrake
