// The CC2 battle file of the Battlemaker tool, read only, and the battle in memory that the
// battle conversion's three writers (Scenario, AlOOB, AxOOB) take their lines from.
//
// Lines: the title; the header ID line beginning "41"; the map number as the first word of line 3;
// the Allied and the Axis team words on lines 4 and 5; any lines up to one beginning "&"; the
// setup grid rows up to one beginning "#"; then ten objective lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/lineutils.h"

namespace wendrake {

inline constexpr const char* kMsgHeaderIdLength = "invalid headerID length found.";
inline constexpr const char* kMsgNoHeaderId = "no valid headerID found (should be 41)";

// Team words kept per side, and grid rows kept before the grid's "#" line.
constexpr int32_t kMaxTeams = 400;
constexpr int32_t kMaxGridRows = 40;
constexpr int32_t kBattleObjectives = 10;
// What stands for an objective line the battle file does not hold.
inline constexpr const char* kDefaultBattleObjective = "None\t0\t0\t0";

struct BattleContent {
  std::string BattleTitle;
  std::string BattleMapNumber;  // a word, not necessarily a number
  std::vector<std::string> AlliedTeams;
  std::vector<std::string> AxisTeams;
  // The grid rows, whole, ended by a line beginning "#" (the battle file's own, or "#" when it had
  // none within reach).
  std::vector<std::string> SetupGridLines;
  // Entries 1 to 10; entry 0 is not used.
  std::array<std::string, kBattleObjectives + 1> BattleObjectives;
  // What the file ended before: a team line (each side's order of battle needs its own) and
  // objective lines (the Scenario needs all ten).
  bool AlliedTeamsLacking = false;
  bool AxisTeamsLacking = false;
  int32_t ObjectivesLacking = 0;

  int32_t AlliedTeamCount() const { return static_cast<int32_t>(AlliedTeams.size()); }
  int32_t AxisTeamCount() const { return static_cast<int32_t>(AxisTeams.size()); }
  int32_t SetupGridLineCount() const { return static_cast<int32_t>(SetupGridLines.size()); }
};

// Reads the battle file from its start through a reader with the end-of-line code found for it.
// Returns the message of a failed header test (and leaves the rest unread), or the empty text when the
// file passed. A file that ends early, or that the reader gives up on (a NUL byte, a line without
// end), is no error: what is missing stays empty or takes its default, and is noted as lacking; the
// reader tells which of the two it was.
std::string readBattleFile(LineReader& in, BattleContent& battle);

}  // namespace wendrake
