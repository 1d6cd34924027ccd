// Converting and cropping a scenario of any form (CC2 scenario text, CC3 scenario, CC4 and CC5 BTD,
// WaR/TLD BTD text) into a CC2 scenario or BTD text. An output exists exactly for a recognised input,
// and our own detection recognises it as the form written.
#include "common/lineutils.h"
#include "harness.h"
#include "scenarios/btdtextfile.h"
#include "scenarios/cc2scenariofile.h"
#include "scenarios/scenarioconvert.h"

namespace wendrake::fuzz {

namespace {
// Each of the four objectives is stored only when keepObjective returns a nonzero slot for it
// under the whole cut; the positions come out as (2,17), (6,12), (10,7) and (14,2), the values as
// 10 to 40 and the flags as -1 to 2, and one name is empty and one holds a tab.
ScenarioContent sampleContent() {
  ScenarioContent content;
  content.MapName = "Map107";
  content.MapNumber = 7;
  const ScenarioCut whole = scenarioCut(-1, -1, -1, -1);
  const char* names[] = {"Bridge", "", "Church\tTower", "Farm"};
  for (int i = 0; i < 4; ++i) {
    if (int32_t n = content.keepObjective(whole, 2 + 4 * i, 17 - 5 * i)) {
      content.ObjectiveName[n] = names[i];
      content.ObjectiveValue[n] = 10 + 10 * i;
      content.ObjectiveFlag[n] = i - 1;
    }
  }
  return content;
}

// The 32-byte objective record of the binary forms.
std::string record(uint8_t x, uint8_t y, uint8_t value, const std::string& name, int8_t flag) {
  // The layout is x at byte 0, y at 1, value at 4, the name from byte 8 and the flag at 29; every
  // other byte stays zero.
  std::string r(32, '\0');
  r[0] = static_cast<char>(x);
  r[1] = static_cast<char>(y);
  r[4] = static_cast<char>(value);
  r.replace(8, name.size(), name);
  r[29] = static_cast<char>(flag);
  return r;
}

std::string records(int count) {
  std::string bytes;
  // Record i has x 2i, y 18-i and value 25i kept to one byte, so i = 11 gives 275 - 256 = 19; the
  // name is empty for every third record and the flag cycles -1, 0, 1, so i = 4 gives (8, 14),
  // value 100, "VL" and flag 0.
  for (int i = 0; i < count; ++i) bytes += record(uint8_t(i * 2), uint8_t(18 - i), uint8_t(i * 25), i % 3 ? "VL" : "", int8_t(i % 3 - 1));
  return bytes;
}

std::string cc3Scenario() {
  // A zero header of 328 bytes whose first six bytes carry the map name, followed by ten objective
  // records.
  std::string header(328, '\0');
  header.replace(0, 6, "Map104");
  return header + records(10);
}

std::string btd(int objectives, const std::string& briefing) {
  std::string name(9, '\0');
  name.replace(0, 7, "Bridges");
  // The five leading bytes, then the records, then the name zero-padded to nine bytes, then the
  // briefing as given.
  return std::string("\x36\x07\x31\x01\x05", 5) + records(objectives) + name + briefing;
}
}  // namespace

const Target kTarget{
    .answers = {Answer::Input, Answer::Output},
    .choiceBytes = 6,
    .run =
        [](Run& run) {
          const int32_t inFormat = run.choices.pick({-1, 2, 3, 4});
          const int32_t outFormat = run.choices.pick({2, 6});
          const int32_t left = run.choices.tileEdge(false);
          const int32_t right = run.choices.tileEdge(true);
          const int32_t top = run.choices.tileEdge(false);
          const int32_t bottom = run.choices.tileEdge(true);
          ScenarioConvertShrink(run.ctx, inFormat, outFormat, left, right, top, bottom);

          // An output must exist exactly when the input's own form is detected, and when it exists
          // it must be detected as the chosen output form.
          expectOutputFor(run, DetectScenarioForm(run.input) != -1);
          if (run.output.exists() && DetectScenarioForm(run.output) != outFormat)
            finding("the output is not recognised as the form written");
        },
    .seeds =
        [] {
          const ScenarioContent content = sampleContent();
          const ScenarioCut whole = scenarioCut(-1, -1, -1, -1);
          const std::string cc2 = writtenBy([&](BinaryStream& out) { writeCC2Scenario(out, kEolCR, content, whole); });
          const std::string text = writtenBy([&](BinaryStream& out) { writeBtdText(out, kEolCRLF, content); });
          // The same byte fills all four edge choices of the uncropped seeds.
          const char open = static_cast<char>(200);
          // Each seed's choice bytes go in the order the run reads them: input form, output form,
          // then left, right, top and bottom.
          return std::vector<Seed>{
              {"cc2-to-btd-crop", {1, 1, 3, 8, 0, 11}, cc2},
              {"btd-text-to-cc2", {0, 0, open, open, open, open}, text},
              {"cc3-to-btd", {2, 1, 0, 17, 3, 14}, cc3Scenario()},
              {"cc4-to-cc2", {3, 0, open, open, open, open}, btd(10, "Allied\0" + std::string(20, 'a'))},
              {"cc5-to-btd", {3, 1, 0, 35, 0, 35}, btd(16, std::string(8192, 'b'))},
          };
        },
};

}  // namespace wendrake::fuzz
