// A file's resource fork in its AppleDouble sidecar: read, laid out anew, and written back with a
// resource added. A fork we build must read back as the same fork, and saving one must keep the
// sidecar's other entries and give back the fork saved.
#include "harness.h"
#include "platform/macres/appledouble.h"
#include "platform/macres/resourcefork.h"
#include "seedfiles.h"

namespace wendrake::fuzz {

namespace {
// The fork's resources as text, so that two forks compare. A type without resources is not laid
// out anew: it holds nothing.
std::string described(const ResourceFork& fork) {
  std::string d;
  for (const auto& type : fork.types()) {
    if (type.resources.empty()) continue;
    d += type.code + "{";
    for (const auto& r : type.resources)
      d += std::to_string(r.id) + "/" + std::to_string(r.attributes) + "/" + (r.name ? "n" + *r.name : "-") + "/" +
           r.data + ";";
    d += "}";
  }
  return d;
}

// The entries of every kind the format defines, but the fork, as text.
std::string otherEntries(const appledouble::AppleDouble& sidecar) {
  std::string d;
  for (uint32_t id = 1; id <= 15; ++id)
    if (id != appledouble::kResourceForkEntry && sidecar.has(id)) d += std::to_string(id) + ":" + sidecar.entry(id) + ";";
  return d;
}
}  // namespace

const Target kTarget{
    .answers = {},
    .choiceBytes = 1,
    .run =
        [](Run& run) {
          // The input is the sidecar of an empty file named "output".
          const std::string file = run.output.absolutePath();
          const std::string sidecarPath = appledouble::sidecarPath(file);
          {
            auto out = OutputFile::create(sidecarPath, "", "");
            out->write(fileBytes(run.input));
            out->replace();
            OutputFile::create(file, "", "")->replace();
          }
          auto fork = openResourceFork(file);
          if (!fork) return;
          const auto built = fork->build();
          if (!built) return;
          const auto again = ResourceFork::parse(*built);
          if (!again || described(*again) != described(*fork)) finding("a fork we build reads back differently");
          if (again->build() != built) finding("a fork built twice differs");

          const std::string others = otherEntries(*appledouble::readSidecar(file));
          const uint8_t c = run.choices.byte();
          fork->add(std::string(c % 7, static_cast<char>(c)), c & 1 ? "stri" : "TEST", static_cast<int16_t>(c - 128),
                    std::string(c % 5, 'n'));
          if (!saveResourceFork(file, *fork).written()) return;
          const auto saved = openResourceFork(file);
          if (!saved || described(*saved) != described(*fork)) finding("a saved fork reads back differently");
          if (otherEntries(*appledouble::readSidecar(file)) != others)
            finding("saving the fork changed another entry of the sidecar");
        },
    .seeds =
        [] {
          const std::string fork = forkWithStri({"Allied", "Axis", "\x01tab"});
          const std::string finderInfo = "APPLMCC2" + std::string(24, '\0');
          return std::vector<Seed>{
              {"fork-last", {3}, sidecarFile({{appledouble::kFinderInfoEntry, finderInfo}, {2, fork}})},
              {"fork-first", {8}, sidecarFile({{2, fork}, {appledouble::kFinderInfoEntry, finderInfo + "xattr"}})},
              {"empty-fork", {0}, sidecarFile({{2, ResourceFork().build().value_or("")}})},
              // A fork that grows where it lies, a comment moving along behind it, then bytes of no entry.
              {"fork-mid", {5}, sidecarFile({{appledouble::kFinderInfoEntry, finderInfo}, {2, fork}, {4, "note"}}) +
                                    std::string(26, '\x7E')},
          };
        },
    .moreOutputs = {"._output"},
};

}  // namespace wendrake::fuzz
