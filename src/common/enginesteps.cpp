#include "common/enginesteps.h"

namespace wendrake {

bool usableInputFile(const FileItem& file) {
  return file.valid() && file.exists() && !file.isFolder() && file.isReadable();
}

std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt) {
  FileRequest open;
  open.title = title;
  open.prompt = prompt;
  open.actionCaption = "Select";
  open.filter = "special/any";
  auto input = ctx.dialogs().openFile(open);
  if (!input || !usableInputFile(*input)) return std::nullopt;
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
  auto in = item.openForReading();
  if (!in) ctx.message(kMsgInputGone);
  return in;
}

std::unique_ptr<BinaryStream> createOutput(EngineContext& ctx, const FileItem& item, const std::string& kind) {
  auto out = item.createBinaryFile(kind);
  if (!out) ctx.message(kCannotCreate);
  return out;
}

void finishOutput(EngineContext& ctx, BinaryStream& out) {
  if (!out.commit()) ctx.message(kCannotWrite);
}

}  // namespace wendrake
