// The 'stri' editor: the game's string resource loaded from a file's resource fork, written back,
// and loaded again, which must give the same rows.
#include "harness.h"
#include "platform/macres/appledouble.h"
#include "seedfiles.h"
#include "utilities/striresedit.h"

namespace wendrake::fuzz {

namespace {
std::vector<std::string> rows(const ScriptedContext& ctx) {
  std::vector<std::string> texts;
  const auto it = ctx.lists.find(kStriList);
  if (it != ctx.lists.end())
    for (const auto& row : it->second.rows) texts.push_back(row.empty() ? "" : row[0]);
  return texts;
}
}  // namespace

const Target kTarget{
    // Load, save and load again, each from the file "output" whose sidecar the input is.
    .answers = {Answer::Output, Answer::Output, Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const std::string file = run.output.absolutePath();
          {
            auto out = OutputFile::create(appledouble::sidecarPath(file), "", "");
            out->write(fileBytes(run.input));
            out->replace();
            OutputFile::create(file, "", "")->replace();
          }
          const bool editControlRows = run.choices.byte() & 1;
          LoadStriResource(run.ctx, editControlRows);
          const std::vector<std::string> loaded = rows(run.ctx);
          SaveStriResource(run.ctx);
          ScriptedContext again;
          LoadStriResource(again, editControlRows);
          // Rows that could not be saved leave the resource they came from: either way the same rows.
          if (rows(again) != loaded) finding("saved rows load back differently");
        },
    .seeds =
        [] {
          const std::string finderInfo = "APPLMCC2" + std::string(24, '\0');
          std::vector<std::string> many;
          for (int i = 0; i < 40; ++i) many.push_back("string " + std::to_string(i) + std::string(i % 4, '\r'));
          return std::vector<Seed>{
              {"few", {0}, sidecarFile({{appledouble::kFinderInfoEntry, finderInfo}, {2, forkWithStri({"A", "", "B\x02"})}})},
              {"many", {1}, sidecarFile({{2, forkWithStri(many)}})},
          };
        },
    .moreOutputs = {"._output"},
};

}  // namespace wendrake::fuzz
