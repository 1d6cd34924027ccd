// The shared harness of the fuzz targets: one libFuzzer target per file format or engine that takes
// a file. Each target is one fuzz_<name>.cpp that defines `kTarget`; the harness turns every input
// into a file in a private temporary folder, answers the engine's dialogs with that file and a free
// output name, runs the target through a ScriptedContext, checks that the run left the input as it
// was and no temporary file behind, and empties the folder for the next input.
//
// The first `choiceBytes` bytes of an input choose the engine's arguments (output form, range,
// ...); the rest is the file. So the fuzzer varies both, and a finding replays as one file.
//
// A typical target:
//   const Target kTarget{
//       .answers = {Answer::Input, Answer::Output},
//       .choiceBytes = 1,
//       .run = [](Run& run) { BGMapConvertShrink(run.ctx, -1, run.choices.pick({-1, 2, 3}), -1, -1, -1, -1); },
//       .seeds = [] { return std::vector<Seed>{{"cc2", {2}, bytesOfACC2Map()}}; },
//   };
//
// A target that reads more than one file names the others in `moreInputs`: the file part of an
// input is split at each kFileMark, the pieces going to the input and to those files in order (a
// file whose piece is missing is not there at all), so one input still replays a finding. Seeds put
// their pieces together with joinFiles. Outputs with names of their own (a folder's outputs, a
// sidecar) are named in `moreOutputs`.
//
// `fuzz_<name> -write_seeds=DIR` writes the target's seed corpus into DIR and exits.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/dialogs.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake::fuzz {

// What the scripted dialogs answer, in the order the engine asks: the input, the output, the first
// of `moreInputs`, or the folder all of them are in.
enum class Answer { Input, Output, Second, Folder };

// Between the files of an input for a target that reads several.
inline constexpr std::string_view kFileMark = "\n=wendrake next file=\n";

// The choice bytes of an input, taken one at a time; 0 once they are used up.
class Choices {
 public:
  explicit Choices(std::string_view bytes) : bytes_(bytes) {}
  uint8_t byte() { return next_ < bytes_.size() ? static_cast<uint8_t>(bytes_[next_++]) : 0; }
  template <class T>
  T pick(std::initializer_list<T> options) {
    return options.begin()[byte() % options.size()];
  }
  // A pixel bound as the map window passes it to the picture engines: mostly a small pixel number
  // (the seeds' pictures are small), often -1 for the picture's own edge, sometimes an extreme.
  int32_t pixelEdge() {
    const uint8_t b = byte();
    if (b < 160) return b;
    if (b < 240) return -1;
    return pick<int32_t>({-2, 4800 * 40, INT32_MAX, INT32_MIN});
  }
  // A kept edge as the map window passes it: a tile's first pixel, or its last one for the right
  // and bottom edges, or -1 for the map's own edge.
  int32_t tileEdge(bool last) {
    const uint8_t b = byte();
    if (b >= 200) return -1;
    return last ? (b + 1) * 40 - 1 : b * 40;
  }
  // Mostly one of `count` values from `lowest` on, sometimes one of `extremes`.
  int32_t smallOrExtreme(int32_t lowest, int32_t count, std::initializer_list<int32_t> extremes) {
    const uint8_t b = byte();
    return b < 240 ? lowest + b % count : pick(extremes);
  }

 private:
  std::string_view bytes_;
  size_t next_ = 0;
};

struct Run {
  FileItem input;   // holds the file part of the fuzzer's input
  FileItem output;  // a free name beside the input
  ScriptedDialogs& dialogs;
  ScriptedContext& ctx;
  Choices choices;
  std::vector<FileItem> moreInputs;  // one per name in Target::moreInputs, present or not
  FileItem folder;                   // where the input and every other file lie
};

// A seed input: its choice bytes (padded with zeros to the target's count) and its file.
struct Seed {
  std::string name;
  std::string choices;
  std::string file;
};

struct Target {
  std::vector<Answer> answers;
  size_t choiceBytes = 0;
  std::function<void(Run&)> run;
  std::function<std::vector<Seed>()> seeds;
  // Further files beside the input, filled from the pieces of the file part after the first. Like
  // the input, the run must leave them as they were.
  std::vector<std::string> moreInputs;
  // Further names the run may write (and the harness removes after each input).
  std::vector<std::string> moreOutputs;
};

// Defined by each target.
extern const Target kTarget;

// A finding unless the run wrote its output exactly when the input is `accepted`.
void expectOutputFor(const Run& run, bool accepted);

// Reports a broken promise that no sanitizer sees (an input written over, a saved file that loads
// back different) and stops the run, so that libFuzzer keeps the input as a finding.
[[noreturn]] void finding(const std::string& what);

// The whole of a file; empty when it cannot be read.
std::string fileBytes(const FileItem& file);
// Writes a file the run is to read (an image of a folder to rebuild) plainly: an input needs none of
// an output's care, and on a disk an output's flush costs more than the run that reads it.
void putFile(const std::string& path, std::string_view bytes);

// Runs `engine` with a file standing under the output's name: where the engine's save dialog did not
// offer to replace a file, a finding unless that file stays as it was. A file the user was not asked
// about is never replaced.
void runOverStandingOutput(Run& run, const std::function<void()>& engine);

// A finding kept in fuzz/cases/ as the whole input it was (the target's choice bytes, then its
// file), as a seed of the same bytes.
Seed keptFinding(const std::string& name, const std::string& caseFile);

// The file part of a seed for a target with `moreInputs`: the files put together with kFileMark.
std::string joinFiles(const std::vector<std::string>& files);

// The bytes one of our writers puts in a file, for seeds made by the code that writes the games'
// files.
std::string writtenBy(const std::function<void(BinaryStream&)>& write);

}  // namespace wendrake::fuzz
