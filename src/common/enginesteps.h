// Steps that engines of every subsystem take in the same way: choosing, checking and opening their
// inputs, creating and finishing their outputs, and what they say when a file cannot be used.
//
// Every refusal names the file or folder and the reason, so no engine ever stops in silence.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Said when an engine's output cannot be written in full.
inline constexpr const char* kCannotWrite = "could not write the output file.";

// The reason of a file problem as the messages give it ("permission denied").
std::string problemReason(FileProblem problem);
// "cannot read "<path>": <reason>." for an input file.
std::string cannotReadMessage(const FileItem& input, FileProblem problem);
// "could not create the output file "<path>": <reason>." for an output file.
std::string cannotCreateMessage(const FileItem& output, FileProblem problem);
// "cannot read the folder "<path>": <reason>." for a folder of inputs.
std::string cannotListMessage(const FileItem& folder, FileProblem problem);
// "cannot write into the folder "<path>": <reason>." for a folder of outputs.
std::string cannotWriteIntoMessage(const FileItem& folder, FileProblem problem);

// Whether an item names a file the engine can read: a regular file (or a link to one) that is
// readable. Checked without opening it, so a named pipe never blocks.
bool usableInputFile(const FileItem& file);
// The same, saying why when it is not.
bool acceptInputFile(EngineContext& ctx, const FileItem& file);
// Whether a folder can be listed for inputs; a message naming it when not.
bool acceptInputFolder(EngineContext& ctx, const FileItem& folder);
// Whether new files can be written into a folder; a message naming it when not.
bool acceptOutputFolder(EngineContext& ctx, const FileItem& folder);

// The engine's open-file dialog ("Select", any file). Nothing when it was cancelled (silently) or
// the chosen item is no usable input file (with a message saying why).
std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt);

// The engine's folder dialog ("Select"), starting in the folder of `near` when one is given. Nothing
// when it was cancelled; the chosen item may still be no folder (see acceptInputFolder and
// acceptOutputFolder).
std::optional<FileItem> chooseFolder(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                     const FileItem* near = nullptr, const std::string& filter = "");

// The engine's save-file dialog ("Save", any file) for an output made from `input`, starting in
// the input's folder. Nothing when it was cancelled. `replacesExisting`: see FileRequest.
std::optional<FileItem> chooseOutputFile(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const FileItem& input,
                                         bool replacesExisting = true);

// Opens a chosen input; a message naming it and the reason when it cannot be opened (gone since it
// was chosen, a pipe, a folder, unreadable).
std::unique_ptr<BinaryStream> openInputFile(EngineContext& ctx, const FileItem& item);

// Creates the output `item` of file kind `kind` (a temporary file until `finishOutput`); a message
// naming it and the reason when it cannot be created (its folder missing or read-only, a link to
// nothing, a folder).
std::unique_ptr<BinaryStream> createOutput(EngineContext& ctx, const FileItem& item, const std::string& kind);
// Puts the finished output in place; false, after a message, when it could not be written.
bool finishOutput(EngineContext& ctx, BinaryStream& out);

// What became of an output whose input ended before the run had read all it needed.
enum class CutOutput {
  Written,       // no file stood under its name: the degraded result is there now
  KeptExisting,  // a file stood there (the input itself, say): it stays byte for byte
  Failed,        // it could not be written (the message is given)
};
// Ends an output whose result is degraded by a cut input: it is written only where no file of its
// name stood.
CutOutput finishCutOutput(EngineContext& ctx, BinaryStream& out);
// The sentences of a report on a cut input: "input file "<name>" ends early: <missing>." and, where
// an existing output was kept, " The existing file "<name>" was kept unchanged."
std::string endedEarlySentence(const std::string& inputName, const std::string& missing);
std::string keptExistingSentence(const std::string& outputName);
// The report's ending for an outcome: the kept-file sentence, or nothing.
std::string cutOutcomeSentence(CutOutput outcome, const std::string& outputName);
// Ends an output degraded by the one cut input `inputName` (finishCutOutput) and returns the
// report: which input ended early, what it lacked, and, where so, that the existing `outputName`
// was kept.
std::string finishCutOutputReport(EngineContext& ctx, BinaryStream& out, const std::string& inputName,
                                  const std::string& missing, const std::string& outputName);
// The parts of a report's list: "a", "a and b", "a, b and c".
std::string listText(const std::vector<std::string>& parts);

// The zeros a run may write in place of the data a cut input lacks: no more in all than the input's
// own length, and 1 MiB at least, so a few damaged header bytes that promise gigabytes never fill a
// disk.
class ZeroBudget {
 public:
  static constexpr int64_t kFloor = int64_t{1} << 20;
  explicit ZeroBudget(int64_t inputLength) : left_(inputLength > kFloor ? inputLength : kFloor) {}
  // Takes `zeros` from what is left; false, taking nothing, when they do not fit.
  bool take(int64_t zeros) {
    if (zeros > left_) return false;
    if (zeros > 0) left_ -= zeros;
    return true;
  }
  int64_t left() const { return left_; }

 private:
  int64_t left_;
};
// The message of a run stopped by its zero budget.
std::string zeroBudgetMessage(const std::string& inputName);

}  // namespace wendrake
