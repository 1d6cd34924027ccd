#include "common/enginesteps.h"

namespace wendrake {

std::string problemReason(FileProblem problem) {
  switch (problem) {
    case FileProblem::None:
      return "no problem";
    case FileProblem::Missing:
      return "it does not exist";
    case FileProblem::DanglingLink:
      return "it is a link to a file that does not exist";
    case FileProblem::Folder:
      return "it is a folder, not a file";
    case FileProblem::NotAFolder:
      return "it is not a folder";
    case FileProblem::NotAFile:
      return "it is a named pipe, a device or a socket, not a file";
    case FileProblem::NoPermission:
      return "permission denied";
    case FileProblem::Other:
      break;
  }
  return "the system refused it";
}

namespace {
std::string quoted(const FileItem& item) { return "\"" + item.absolutePath() + "\""; }
}  // namespace

std::string cannotReadMessage(const FileItem& input, FileProblem problem) {
  return "cannot read " + quoted(input) + ": " + problemReason(problem) + ".";
}

std::string cannotCreateMessage(const FileItem& output, FileProblem problem) {
  std::string reason;
  // The output's own name does not exist yet, so a missing piece is its folder.
  if (problem == FileProblem::Missing)
    reason = "its folder does not exist";
  else
    reason = problemReason(problem);
  return "could not create the output file " + quoted(output) + ": " + reason + ".";
}

std::string cannotListMessage(const FileItem& folder, FileProblem problem) {
  return "cannot read the folder " + quoted(folder) + ": " + problemReason(problem) + ".";
}

std::string cannotWriteIntoMessage(const FileItem& folder, FileProblem problem) {
  return "cannot write into the folder " + quoted(folder) + ": " + problemReason(problem) + ".";
}

bool usableInputFile(const FileItem& file) { return file.valid() && file.readProblem() == FileProblem::None; }

bool acceptInputFile(EngineContext& ctx, const FileItem& file) {
  const FileProblem problem = file.valid() ? file.readProblem() : FileProblem::Missing;
  if (problem == FileProblem::None) return true;
  ctx.message(cannotReadMessage(file, problem));
  return false;
}

bool acceptInputFolder(EngineContext& ctx, const FileItem& folder) {
  const FileProblem problem = folder.listProblem();
  if (problem == FileProblem::None) return true;
  ctx.message(cannotListMessage(folder, problem));
  return false;
}

bool acceptOutputFolder(EngineContext& ctx, const FileItem& folder) {
  const FileProblem problem = folder.writeIntoProblem();
  if (problem == FileProblem::None) return true;
  ctx.message(cannotWriteIntoMessage(folder, problem));
  return false;
}

std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt) {
  FileRequest open;
  open.title = title;
  open.prompt = prompt;
  open.actionCaption = "Select";
  open.filter = "special/any";
  auto input = ctx.dialogs().openFile(open);
  if (!input || !acceptInputFile(ctx, *input)) return std::nullopt;
  return input;
}

std::optional<FileItem> chooseFolder(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                     const FileItem* near, const std::string& filter) {
  FileRequest request;
  request.title = title;
  request.prompt = prompt;
  request.actionCaption = "Select";
  request.filter = filter;
  if (near) request.folder = near->parent().absolutePath();
  return ctx.dialogs().selectFolder(request);
}

std::optional<FileItem> chooseOutputFile(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const FileItem& input,
                                         bool replacesExisting) {
  FileRequest save;
  save.title = title;
  save.prompt = prompt;
  save.actionCaption = "Save";
  save.filter = "special/any";
  save.suggestedName = suggestedName;
  save.folder = input.parent().absolutePath();
  save.replacesExisting = replacesExisting;
  return ctx.dialogs().saveFile(save);
}

std::unique_ptr<BinaryStream> openInputFile(EngineContext& ctx, const FileItem& item) {
  FileProblem problem = FileProblem::Missing;
  auto in = item.valid() ? item.openForReading(&problem) : nullptr;
  if (!in) ctx.message(cannotReadMessage(item, problem));
  return in;
}

std::unique_ptr<BinaryStream> createOutput(EngineContext& ctx, const FileItem& item, const std::string& kind) {
  FileProblem problem = FileProblem::Other;
  auto out = item.createBinaryFile(kind, &problem);
  if (!out) ctx.message(cannotCreateMessage(item, problem));
  return out;
}

bool finishOutput(EngineContext& ctx, BinaryStream& out) {
  if (out.commit()) return true;
  ctx.message(kCannotWrite);
  return false;
}

CutOutput finishCutOutput(EngineContext& ctx, BinaryStream& out) {
  if (out.replacesExisting()) {
    out.close();
    return CutOutput::KeptExisting;
  }
  return finishOutput(ctx, out) ? CutOutput::Written : CutOutput::Failed;
}

std::string endedEarlySentence(const std::string& inputName, const std::string& missing) {
  return "input file \"" + inputName + "\" ends early: " + missing + ".";
}

std::string keptExistingSentence(const std::string& outputName) {
  return " The existing file \"" + outputName + "\" was kept unchanged.";
}

std::string cutOutcomeSentence(CutOutput outcome, const std::string& outputName) {
  return outcome == CutOutput::KeptExisting ? keptExistingSentence(outputName) : std::string();
}

std::string finishCutOutputReport(EngineContext& ctx, BinaryStream& out, const std::string& inputName,
                                  const std::string& missing, const std::string& outputName) {
  const CutOutput outcome = finishCutOutput(ctx, out);
  return endedEarlySentence(inputName, missing) + cutOutcomeSentence(outcome, outputName);
}

std::string listText(const std::vector<std::string>& parts) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text;
}

std::string zeroBudgetMessage(const std::string& inputName) {
  return "input file \"" + inputName +
         "\" names far more data than it holds: the run stopped rather than write more zeros than the file's own "
         "size.";
}

}  // namespace wendrake
