#include "scenarios/battlefile.h"

#include "common/lineutils.h"
#include "common/textops.h"

namespace wendrake {

namespace {
bool beginsWith(const std::string& line, char mark) { return !line.empty() && line.front() == mark; }

std::vector<std::string> teamWords(const std::string& line) {
  std::vector<std::string> words;
  for (int32_t n = 1; n <= kMaxTeams; ++n) {
    std::string word = Wort(line, n);
    if (word.empty()) break;
    words.push_back(std::move(word));
  }
  return words;
}
}  // namespace

std::string readBattleFile(LineReader& in, BattleContent& battle) {
  // The empty text where there is no further line.
  auto next = [&] {
    std::string line;
    in.next(line);
    return line;
  };
  battle.BattleTitle = next();
  const std::string headerId = next();
  if (headerId.size() < 2 || in.atEnd()) return kMsgHeaderIdLength;
  if (headerId.compare(0, 2, "41") != 0) return kMsgNoHeaderId;

  battle.BattleMapNumber = Wort(next(), 1);
  std::string line;
  battle.AlliedTeamsLacking = !in.next(line);
  battle.AlliedTeams = teamWords(line);
  battle.AxisTeamsLacking = !in.next(line);
  battle.AxisTeams = teamWords(line);

  while (in.next(line) && !beginsWith(line, '&')) {
  }

  // Rows beyond the 40th are passed over up to the "#" line, so that the objectives after it are
  // read as objectives; a grid that the file does not close is closed here.
  bool closed = false;
  while (in.next(line)) {
    if (beginsWith(line, '#')) {
      battle.SetupGridLines.push_back(std::move(line));
      closed = true;
      break;
    }
    if (battle.SetupGridLineCount() < kMaxGridRows) battle.SetupGridLines.push_back(std::move(line));
  }
  if (!closed) battle.SetupGridLines.push_back("#");

  for (int32_t n = 1; n <= kBattleObjectives; ++n) {
    if (in.next(line)) {
      battle.BattleObjectives[n] = line;
    } else {
      ++battle.ObjectivesLacking;
      battle.BattleObjectives[n] = kDefaultBattleObjective;
    }
  }
  return {};
}

}  // namespace wendrake
