/*
 * Drives one fuzz target, kTarget, over one private temporary folder made at start-up, where a
 * "-write_seeds=" argument instead writes the target's seeds and exits. Each input is split into
 * the target's choice bytes and file bytes, and the file bytes are divided at file marks into the
 * input file and any further inputs, all written into the folder. Dialog answers are queued in the
 * order the target lists them, then the target runs against a scripted context. Afterwards every
 * input file must still hold its bytes and the folder may hold only known names, which are then
 * removed for the next run. finding reports, removes the folder and aborts.
 */
#include "harness.h"

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "common/filetypes.h"

namespace wendrake::fuzz {

namespace {

namespace fs = std::filesystem;

const char* const kInputName = "input";
const char* const kOutputName = "output";
const std::string kWriteSeeds = "-write_seeds=";

// Stays empty until makeFolder succeeds; removeFolder then does nothing.
std::string folder;  // this process's own temporary folder

void writeBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void removeFolder() {
  std::error_code ec;
  if (!folder.empty()) fs::remove_all(folder, ec);
}

void makeFolder() {
  std::string pattern = fs::temp_directory_path().string() + "/wendrake-fuzz-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern's own buffer is
  // passed.
  if (!mkdtemp(pattern.data())) finding("cannot create a temporary folder");
  folder = pattern;
  std::atexit(removeFolder);
  // A sanitizer's report ends the process without the exit handlers.
  __sanitizer_set_death_callback(removeFolder);
}

void removeEntry(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void writeSeeds(const std::string& dir) {
  fs::create_directories(dir);
  for (const Seed& seed : kTarget.seeds()) {
    std::string choices = seed.choices;
    // Padding or cutting each seed's choices to choiceBytes keeps the split in
    // LLVMFuzzerTestOneInput in line: a seed's {1} with four choice bytes is written as 1, 0, 0,
    // 0.
    choices.resize(kTarget.choiceBytes, '\0');
    writeBytes(fs::path(dir) / seed.name, choices + seed.file);
  }
}

// The pieces of an input's file part: the input's, then one per further input file while marks
// remain (the last one takes the rest, marks included).
std::vector<std::string_view> splitFiles(std::string_view file, size_t moreFiles) {
  // With moreFiles 1, "a", mark, "b", mark, "c" gives "a" and "b", mark, "c"; with no mark, or
  // moreFiles 0, the whole part is the only piece.
  std::vector<std::string_view> pieces;
  while (pieces.size() < moreFiles) {
    const size_t mark = file.find(kFileMark);
    if (mark == std::string_view::npos) break;
    pieces.push_back(file.substr(0, mark));
    file.remove_prefix(mark + kFileMark.size());
  }
  pieces.push_back(file);
  return pieces;
}

}  // namespace

void finding(const std::string& what) {
  std::fprintf(stderr, "==wendrake fuzz== %s\n", what.c_str());
  // abort skips the atexit handler, so the folder is removed here first.
  removeFolder();
  std::abort();
}

void expectOutputFor(const Run& run, bool accepted) {
  if (accepted != run.output.exists()) finding("an output for a refused input, or none for an accepted one");
}

std::string fileBytes(const FileItem& file) { return readBytes(file.absolutePath()); }

void putFile(const std::string& path, std::string_view bytes) { writeBytes(path, bytes); }

void runOverStandingOutput(Run& run, const std::function<void()>& engine) {
  const std::string standing = "a file that stood under the output's name";
  writeBytes(run.output.absolutePath(), standing);
  engine();
  // Only the last save request decides; with no save request at all the standing file is not
  // checked.
  bool offered = true;
  for (const DialogRecord& r : run.dialogs.requests)
    if (r.kind == DialogKind::SaveFile) offered = r.request.offersReplacing;
  if (!offered && readBytes(run.output.absolutePath()) != standing)
    finding("a file the save dialog did not offer to replace was replaced");
}

Seed keptFinding(const std::string& name, const std::string& caseFile) {
  const std::string input = readBytes(std::string(WENDRAKE_FUZZ_CASES) + "/" + caseFile);
  // Split exactly as a fuzz input is, so a kept case replays with the same choices.
  const size_t split = std::min(input.size(), kTarget.choiceBytes);
  return {name, input.substr(0, split), input.substr(split)};
}

std::string joinFiles(const std::vector<std::string>& files) {
  std::string joined;
  for (size_t i = 0; i < files.size(); ++i) {
    // The inverse of splitFiles: marks go only between files.
    if (i > 0) joined += kFileMark;
    joined += files[i];
  }
  return joined;
}

std::string writtenBy(const std::function<void(BinaryStream&)>& write) {
  // The fixed name is removed again before returning, so it never shows up as left behind in the
  // folder check after a run.
  const fs::path path = fs::path(folder) / "seed";
  auto out = OutputFile::create(path.string(), "", "");
  if (!out) finding("cannot create a seed file");
  // Read back at once and removed: the disk need not have it, so it is spared the flush of an output.
  out->flushedWithSet();
  write(*out);
  if (out->replace().outcome != OutputOutcome::Written) finding("cannot write a seed file");
  std::string bytes = readBytes(path);
  removeEntry(path);
  return bytes;
}

}  // namespace wendrake::fuzz

using namespace wendrake::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  wendrake::FileTypes::_Initialize();
  makeFolder();
  for (int i = 1; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (arg.rfind(kWriteSeeds, 0) == 0) {
      writeSeeds(arg.substr(kWriteSeeds.size()));
      std::exit(0);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // An input shorter than choiceBytes gives all its bytes to the choices and leaves an empty input
  // file.
  const size_t split = std::min(size, kTarget.choiceBytes);
  const std::vector<std::string_view> pieces = splitFiles(bytes.substr(split), kTarget.moreInputs.size());
  const fs::path inputPath = fs::path(folder) / kInputName;
  const fs::path outputPath = fs::path(folder) / kOutputName;
  // Every file the run reads, with the bytes it must still hold afterwards.
  std::vector<std::pair<fs::path, std::string_view>> inputs{{inputPath, pieces[0]}};
  // When marks run out, fewer pieces exist than further inputs, and those without a piece are not
  // written.
  for (size_t i = 1; i < pieces.size(); ++i) inputs.emplace_back(fs::path(folder) / kTarget.moreInputs[i - 1], pieces[i]);
  for (const auto& [path, piece] : inputs) writeBytes(path, piece);

  {
    wendrake::ScopedScriptedDialogs dialogs;
    for (Answer a : kTarget.answers) {
      switch (a) {
        case Answer::Input: dialogs.answer(inputPath.string()); break;
        case Answer::Output: dialogs.answer(outputPath.string()); break;
        case Answer::Second: dialogs.answer((fs::path(folder) / kTarget.moreInputs.at(0)).string()); break;
        case Answer::Folder: dialogs.answer(folder); break;
      }
    }
    wendrake::ScriptedContext ctx;
    // The empty braces leave the further inputs to be filled in by name just below.
    Run run{wendrake::FileItem(inputPath.string()), wendrake::FileItem(outputPath.string()), dialogs, ctx,
            Choices(bytes.substr(0, split)), {}, wendrake::FileItem(folder)};
    for (const std::string& name : kTarget.moreInputs) run.moreInputs.emplace_back((fs::path(folder) / name).string());
    kTarget.run(run);
  }

  // No input is ever written over, and an output that is given up leaves no temporary file behind.
  for (const auto& [path, piece] : inputs)
    if (readBytes(path) != piece) finding("the input file " + path.filename().string() + " was changed");
  // Only the input, the output and the names the target declares may remain after a run.
  auto known = [](const std::string& name) {
    return name == kInputName || name == kOutputName ||
           std::find(kTarget.moreInputs.begin(), kTarget.moreInputs.end(), name) != kTarget.moreInputs.end() ||
           std::find(kTarget.moreOutputs.begin(), kTarget.moreOutputs.end(), name) != kTarget.moreOutputs.end();
  };
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!known(name)) finding("left behind: " + name);
  }
  removeEntry(inputPath);
  removeEntry(outputPath);
  for (const std::string& name : kTarget.moreInputs) removeEntry(fs::path(folder) / name);
  for (const std::string& name : kTarget.moreOutputs) removeEntry(fs::path(folder) / name);
  return 0;
}
