#include "scenarios/battleconvert.h"

#include <functional>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "scenarios/battlefile.h"
#include "scenarios/cc2scenariofile.h"
#include "scenarios/oobfile.h"

namespace wendrake {

std::string battleIsOutputMessage(const std::string& battlePath, const std::string& outputName) {
  return "the battle file \"" + battlePath + "\" would be replaced by the new file \"" + outputName +
         "\": choose another folder for the new files. Nothing was written.";
}

namespace {
// Creates `name` in the folder, writes it and puts it in place; the message when that fails.
void writeOutput(EngineContext& ctx, const FileItem& folder, const std::string& name, const char* failure,
                 const std::function<void(BinaryStream&)>& write) {
  auto out = folder.child(name).createBinaryFile("special/CC2DATA");
  if (!out) {
    ctx.message(failure);
    return;
  }
  write(*out);
  if (!out->commit()) ctx.message(failure);
}
}  // namespace

void BattleConvertCC2(EngineContext& ctx) {
  auto input = chooseInputFile(ctx, "Select CC2-Battlemaker-File for Conversion",
                               "select a  CC2-Battlemaker-file to convert it into Scenario/AlOOB/AxOOB-files.");
  if (!input) return;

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
      ctx.message(battleIsOutputMessage(input->absolutePath(), name));
      return;
    }
  }

  const int32_t eol = gmDetermineFileDelimiter(*input);
  auto in = openInputFile(ctx, *input);
  if (!in) return;
  BattleContent battle;
  const std::string refusal = readBattleFile(*in, eol, battle);
  in->close();
  if (!refusal.empty()) {
    ctx.message(refusal);
    return;
  }

  writeOutput(ctx, *folder, "Scenario", kMsgScenarioNotCreated,
              [&](BinaryStream& out) { writeBattleScenario(out, battle); });
  writeOutput(ctx, *folder, "AlOOB", kMsgAlOOBNotCreated,
              [&](BinaryStream& out) { writeOrderOfBattle(out, battle.AlliedTeams); });
  writeOutput(ctx, *folder, "AxOOB", kMsgAxOOBNotCreated,
              [&](BinaryStream& out) { writeOrderOfBattle(out, battle.AxisTeams); });
}

}  // namespace wendrake
