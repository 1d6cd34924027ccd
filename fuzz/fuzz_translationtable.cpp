// Loading an element translation table, applying it to tile lines, and saving it and loading it
// back, which must give the same table.
#include "harness.h"
#include "mapdata/tilelinetranslation.h"
#include "mapdata/translationtablefile.h"

namespace wendrake::fuzz {

namespace {
// Never returns, because finding aborts the process.
[[noreturn]] void differs(const std::string& what) { finding("a saved table loads back with another " + what); }
}  // namespace

const Target kTarget{
    .answers = {Answer::Output},
    .choiceBytes = 0,
    .run =
        [](Run& run) {
          MapWindowState state;
          // A table that cannot be read ends the run with no finding.
          if (!ReadTranslationTable(run.ctx, state, &run.input)) return;

          state.UseTranslation = 2;
          // When no table can be built from the loaded lists, TranslateLine is given a null table.
          const auto table = TranslationTable::fromContext(run.ctx, state);
          // The values mix small and large numbers, a negative, a fraction and exponent forms; the
          // translated lines are discarded, so only the run itself is checked here.
          const std::string body = "\t0\t1\t2\t3\t7\t8\t15\t1023\t1024\t-1\t2.5\t1e3\t65535\t9\t10\t11\t12";
          // Form 2 is translated to form 3 and form 3 to form 2.
          for (int inForm : {2, 3})
            TranslateLine(body, "\t", inForm, 5 - inForm, table ? &*table : nullptr);

          // The loaded name is put into the edit field so that the saved file's name can be
          // compared with it.
          run.ctx.setText("EditFieldTranslationTable", state.TranslationTableName);
          SaveTranslationTable(run.ctx, state);
          // A fresh context reads the saved table, so nothing from the first load can carry over
          // into the comparison.
          ScriptedContext again;
          MapWindowState loaded;
          if (!ReadTranslationTable(again, loaded, &run.output)) differs("outcome");
          if (loaded.TranslationTableName != state.TranslationTableName) differs("name");
          const auto& before = run.ctx.lists[kTranslationListBox];
          const auto& after = again.lists[kTranslationListBox];
          if (after.headings != before.headings) differs("heading");
          if (after.rows != before.rows) differs("row");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"table", {}, "CC3 to CC2\rElement\tValue\tNew\tComment\r\r&\rWall\t7\t2\tstone\rTree\t8\t-1\tkept\r"
                            "\t1.5\t3\r\t1e400\t-2\t\r#\rcreated with Veln's Wendrake at: 1/2/03\r"},
              {"short", {}, "t\r&\rA\tB\tC\tD\tE\r\r#\r"},
              {"headings-only", {}, "t\rA\t\tC\r\tB\r&\r#\r"},
              {"cut", {}, "t\r&\rWall\t7\t2"},
          };
        },
};

}  // namespace wendrake::fuzz
