#include "scenarios/scenarioconvert.h"

#include <optional>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "common/utilities.h"
#include "platform/io/textnumber.h"
#include "scenarios/btdfile.h"
#include "scenarios/btdtextfile.h"
#include "scenarios/cc2scenariofile.h"
#include "scenarios/cc3scenariofile.h"
#include "scenarios/scenariocontent.h"

namespace wendrake {

namespace {
constexpr int64_t kBtdMagicBytes = 4;

std::string inputKindText(int32_t inFormat) {
  switch (inFormat) {
    case 2: return "CC2-Scenario";
    case 3: return "CC3 scenario";
    case 4: return "CC4/CC5/CC:WaR/CC:TLD-*.btd";
    default: return "CC scenario";
  }
}
}  // namespace

int32_t DetectScenarioForm(const FileItem& file) {
  auto in = file.openForReading();
  return in ? DetectScenarioForm(*in) : -1;
}

int32_t DetectScenarioForm(BinaryStream& in) {
  const int64_t at = in.position();
  in.setPosition(0);
  const std::string head = in.read(4);
  in.setPosition(at);
  if (head.empty()) return -1;
  if (int32_t btd = DetermineBTDType(in); btd != -1) return btd;
  if (head.size() >= 2 && head.compare(0, 2, "44") == 0) return 2;
  if (head[0] != '\0') return 3;
  return -1;
}

void ScenarioConvertShrink(EngineContext& ctx, int32_t inFormat, int32_t outFormat, int32_t left, int32_t right,
                           int32_t top, int32_t bottom) {
  ScenarioContent content;
  const bool btdText = outFormat == 6;

  auto input = chooseInputFile(ctx, "Select Scenario-File for shrinking",
                               "select a " + inputKindText(inFormat) + " file for shrinking.");
  if (!input) return;
  auto in = openInputFile(ctx, *input);
  if (!in) return;
  // An input that cannot be converted is refused before the output is named, so it never costs
  // the user the save dialog nor an existing file of the chosen name.
  const int32_t form = DetectScenarioForm(*in);
  if (form == -1) {
    ctx.message(kMsgInvalidScenario);
    return;
  }

  auto output = chooseOutputFile(
      ctx, "Set Name for resulting CC" + decimal(outFormat) + (btdText ? "-BTD-File" : "-Scenario-File"),
      "enter name for the new file from shrinking.", input->name() + (btdText ? "-NEW BTD" : "-NEW CC2 Scenario"),
      *input);
  if (!output) return;
  auto out = createOutput(ctx, *output, btdText ? "special/BTD" : "special/CC2DATA", {in.get()});
  if (!out) return;

  const ScenarioCut cut = scenarioCut(left, right, top, bottom);
  // The text forms' reader: where it gives up on the input (a NUL byte, a line without end), what it
  // lacks from there on is said as that.
  std::optional<LineReader> text;
  switch (form) {
    case 4:
    case 5:
      in->setPosition(kBtdMagicBytes);
      readBtdFile(*in, form, cut, content);
      break;
    case 3:
      readCC3Scenario(*in, cut, content);
      break;
    default: {
      text.emplace(*in, gmDetermineFileDelimiter(*in));
      std::string firstLine;
      text->next(firstLine);
      if (form == 2) readCC2Scenario(*text, cut, content);
      else readBtdText(*text, firstLine, cut, content);
    }
  }
  in->close();

  // BTD text is the later games' form with CR LF line ends, the CC2 scenario the Mac game's with CR.
  const int32_t eol = btdText ? kEolCRLF : kEolCR;
  if (btdText) writeBtdText(*out, eol, content);
  else writeCC2Scenario(*out, eol, content, cut);
  // Parts of the input the writer does not use may be missing without harm.
  const uint32_t lacking = partsLacking(content, btdText ? 6 : 2);
  std::vector<CutInput> cuts;
  if (lacking != 0 && text && text->gaveUp() != TextEnd::None) {
    const Finished f = finishOutputReport(ctx, *out, FileNaming::Path, {}, true);
    if (f.outcome == OutputOutcome::Failed) return;
    const std::string said = noTextSentence(input->absolutePath(), *text, "it lacks " + partsText(lacking));
    ctx.message(joinSentences({said, f.report}));
    f.account.said();
    return;
  }
  if (lacking != 0) cuts.push_back({*input, "it lacks " + partsText(lacking)});
  finishOutput(ctx, *out, cuts);
}

}  // namespace wendrake
