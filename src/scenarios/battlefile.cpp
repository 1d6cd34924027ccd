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

std::string readBattleFile(BinaryStream& in, int32_t eolCode, BattleContent& battle) {
  auto next = [&] { return gmReadLine(in, eolCode); };  // the empty text at the end
  battle.BattleTitle = next();
  const std::string headerId = next();
  if (headerId.size() < 2 || in.eof()) return kMsgHeaderIdLength;
  if (headerId.compare(0, 2, "41") != 0) return kMsgNoHeaderId;

  battle.BattleMapNumber = Wort(next(), 1);
  battle.AlliedTeamsLacking = in.eof();
  battle.AlliedTeams = teamWords(next());
  battle.AxisTeamsLacking = in.eof();
  battle.AxisTeams = teamWords(next());

  while (!in.eof() && !beginsWith(next(), '&')) {
  }

  // Rows beyond the 40th are passed over up to the "#" line, so that the objectives after it are
  // read as objectives; a grid that the file does not close is closed here.
  bool closed = false;
  while (!in.eof()) {
    std::string line = next();
    if (beginsWith(line, '#')) {
      battle.SetupGridLines.push_back(std::move(line));
      closed = true;
      break;
    }
    if (battle.SetupGridLineCount() < kMaxGridRows) battle.SetupGridLines.push_back(std::move(line));
  }
  if (!closed) battle.SetupGridLines.push_back("#");

  for (int32_t n = 1; n <= kBattleObjectives; ++n) {
    if (in.eof()) ++battle.ObjectivesLacking;
    battle.BattleObjectives[n] = in.eof() ? std::string(kDefaultBattleObjective) : next();
  }
  return {};
}

}  // namespace wendrake
