#include "harness.h"

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/filetypes.h"

namespace wendrake::fuzz {

namespace {

namespace fs = std::filesystem;

const char* const kInputName = "input";
const char* const kOutputName = "output";
const std::string kWriteSeeds = "-write_seeds=";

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
    choices.resize(kTarget.choiceBytes, '\0');
    writeBytes(fs::path(dir) / seed.name, choices + seed.file);
  }
}

}  // namespace

void finding(const std::string& what) {
  std::fprintf(stderr, "==wendrake fuzz== %s\n", what.c_str());
  removeFolder();
  std::abort();
}

std::string fileBytes(const FileItem& file) { return readBytes(file.absolutePath()); }

std::string writtenBy(const std::function<void(BinaryStream&)>& write) {
  const fs::path path = fs::path(folder) / "seed";
  auto out = BinaryStream::createOutput(path.string(), "", "");
  if (!out) finding("cannot create a seed file");
  write(*out);
  if (!out->commit()) finding("cannot write a seed file");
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
  const size_t split = std::min(size, kTarget.choiceBytes);
  const std::string_view file = bytes.substr(split);
  const fs::path inputPath = fs::path(folder) / kInputName;
  const fs::path outputPath = fs::path(folder) / kOutputName;
  writeBytes(inputPath, file);

  {
    wendrake::ScopedScriptedDialogs dialogs;
    for (Answer a : kTarget.answers) dialogs.answer((a == Answer::Input ? inputPath : outputPath).string());
    wendrake::ScriptedContext ctx;
    Run run{wendrake::FileItem(inputPath.string()), wendrake::FileItem(outputPath.string()), dialogs, ctx,
            Choices(bytes.substr(0, split))};
    kTarget.run(run);
  }

  // No input is ever written over, and an output that is given up leaves no temporary file behind.
  if (readBytes(inputPath) != file) finding("the input file was changed");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != kInputName && name != kOutputName) finding("left behind: " + name);
  }
  removeEntry(inputPath);
  removeEntry(outputPath);
  return 0;
}
