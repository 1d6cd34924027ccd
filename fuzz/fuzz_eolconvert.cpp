// The end-of-line converter's single-file conversion, on a copy of the input (it rewrites the file
// it is given). The file must end up as the whole text converted, and a second conversion must
// change nothing.
#include "harness.h"
#include "utilities/eolconvert.h"

namespace wendrake::fuzz {

const Target kTarget{
    .answers = {Answer::Output},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          const std::string text = fileBytes(run.input);
          {
            auto copy = OutputFile::create(run.output.absolutePath(), "", "");
            copy->write(text);
            copy->replace();
          }
          const int32_t mode = run.choices.pick({2, 3});
          AskForThisFile(run.ctx, mode);

          const std::string converted = fileBytes(run.output);
          if (run.ctx.cell(kListFilesDone, 0, 0) != "ok") finding("a plain file was not converted");
          if (converted != convertLineEnds(text, mode)) finding("the file is not the text converted");
          if (convertLineEnds(converted, mode) != converted) finding("converting again changes the text");
        },
    .seeds =
        [] {
          return std::vector<Seed>{
              {"cr-to-crlf", {1}, "Alpha\rBeta\r\rGamma"},
              {"crlf-to-cr", {0}, "one\r\ntwo\r\n\r\nthree\r\n"},
              {"lf-mixed", {1}, "a\nb\r\nc\rd\n\n"},
              {"no-line-end", {0}, "just text"},
          };
        },
};

}  // namespace wendrake::fuzz
