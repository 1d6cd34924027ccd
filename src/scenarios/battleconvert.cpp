#include "scenarios/battleconvert.h"

#include <functional>
#include <vector>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "scenarios/battlefile.h"
#include "scenarios/cc2scenariofile.h"
#include "scenarios/oobfile.h"
#include "platform/io/textnumber.h"

namespace wendrake {

std::string battleIsOutputMessage(const std::string& battlePath, const std::string& outputPath) {
  return "the battle file \"" + battlePath + "\" would be replaced by the new file \"" + outputPath +
         "\": choose another folder for the new files. Nothing was written.";
}

namespace {
// Creates `name` in the folder and writes it as a file of `set`. A degraded one, whose part of the
// battle file is cut short, is put in place only where no file of its name stood (`kept` holds its path
// where one did, once the set is finished). The set says, in the engine's `failure` words, when it
// cannot be created, and when it cannot be written.
void writeOutput(SetFiles& set, const FileItem& folder, const std::string& name, const char* failure, bool degraded,
                 DegradedFiles& kept, const std::function<void(BinaryStream&)>& write) {
  auto out = set.create(folder.child(name), "special/CC2DATA", {}, failure);
  if (!out) return;
  write(*out);
  set.add(std::move(out), degraded ? &kept : nullptr);
}

// What a battle file that ended early lacks, for the report: "its Axis team line and 7 of its ten
// objective lines".
std::string lackingText(const BattleContent& battle) {
  std::vector<std::string> parts;
  if (battle.AlliedTeamsLacking) parts.push_back("its Allied team line");
  if (battle.AxisTeamsLacking) parts.push_back("its Axis team line");
  if (battle.ObjectivesLacking == kBattleObjectives) parts.push_back("all ten objective lines");
  else if (battle.ObjectivesLacking > 0)
    parts.push_back(decimal(battle.ObjectivesLacking) + " of its ten objective lines");
  return listText(parts);
}
}  // namespace

void BattleConvertCC2(EngineContext& ctx) {
  auto input = chooseInputFile(ctx, "Select CC2-Battlemaker-File for Conversion",
                               "select a  CC2-Battlemaker-file to convert it into Scenario/AlOOB/AxOOB-files.");
  if (!input) return;

  // The battle file is read before the folder is asked for: one that fails its header test never
  // costs the user the folder dialog.
  auto in = openInputFile(ctx, *input);
  if (!in) return;
  LineReader reader(*in, gmDetermineFileDelimiter(*in));
  BattleContent battle;
  const std::string refusal = readBattleFile(reader, battle);
  in->close();
  // Where the reader gave up on the file, that is why it lacks what it lacks.
  const bool noText = reader.gaveUp() != TextEnd::None;
  if (!refusal.empty()) {
    ctx.message(noText ? refusal + " " + noTextSentence(input->absolutePath(), reader, "") : refusal);
    return;
  }

  FileRequest where;
  where.title = "Select Folder for resulting CC2-files";
  where.prompt = "select a folder to store the new CC2-Scenario/AlOOB/AxOOB-files in.";
  where.actionCaption = "Select";
  where.filter = "special/any";
  where.suggestedName = input->name() + "-Battle Folder";
  where.folder = input->parent().absolutePath();
  auto folder = ctx.dialogs().selectFolder(where);
  if (!folder || !acceptOutputFolder(ctx, *folder)) return;
  // The three outputs replace files of their names, which must never be the battle file itself.
  for (const char* name : {"Scenario", "AlOOB", "AxOOB"}) {
    if (folder->child(name).isSameFile(*input)) {
      ctx.message(battleIsOutputMessage(input->absolutePath(), folder->child(name).absolutePath()));
      return;
    }
  }

  if (!acceptSetFiles(ctx, *folder, {"Scenario", "AlOOB", "AxOOB"})) return;
  DegradedFiles kept;
  // Each of the three is of use without the others: one that cannot be written stops none.
  SetFiles set(ctx, 3, false);
  writeOutput(set, *folder, "Scenario", kMsgScenarioNotCreated, battle.ObjectivesLacking > 0, kept,
              [&](BinaryStream& out) { writeBattleScenario(out, battle); });
  writeOutput(set, *folder, "AlOOB", kMsgAlOOBNotCreated, battle.AlliedTeamsLacking, kept,
              [&](BinaryStream& out) { writeOrderOfBattle(out, battle.AlliedTeams); });
  writeOutput(set, *folder, "AxOOB", kMsgAxOOBNotCreated, battle.AxisTeamsLacking, kept,
              [&](BinaryStream& out) { writeOrderOfBattle(out, battle.AxisTeams); });
  set.finish();
  const std::string lacking = lackingText(battle);
  if (lacking.empty()) return;
  std::string report = noText ? noTextSentence(input->absolutePath(), reader, "it lacks " + lacking)
                              : endedEarlySentence(input->absolutePath(), "it lacks " + lacking);
  for (size_t i = 0; i < kept.kept.size(); ++i) report += keptExistingSentence(kept.keptPathNow(i));
  ctx.message(report);
}

}  // namespace wendrake
