#include "utilities/striresedit.h"

#include <optional>

#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "platform/macres/appledouble.h"
#include "platform/macres/resourcefork.h"
#include "utilities/stridata.h"

namespace wendrake {

namespace {
const std::string kID = std::to_string(kStriResourceID);

std::vector<std::string> listRows(EngineContext& ctx) {
  std::vector<std::string> rows;
  const int n = ctx.rowCount(kStriList);
  for (int row = 0; row < n; ++row) rows.push_back(ctx.cell(kStriList, row, 0));
  return rows;
}

FileRequest request(const char* title, const char* caption, const char* prompt) {
  FileRequest r;
  r.title = title;
  r.actionCaption = caption;
  r.prompt = prompt;
  r.filter = "special/any";
  return r;
}

struct ChosenFork {
  FileItem file;
  ResourceFork fork;
};

// Asks for a file and opens its resource fork (read only); nothing when the dialog was cancelled or
// the fork cannot be opened, which is reported. A fork to be written must be writable, file and
// sidecar, as the Mac would not open a locked file's fork for writing either.
std::optional<ChosenFork> chooseResourceFork(EngineContext& ctx, const char* title, const char* caption,
                                             const char* prompt, bool forWriting) {
  auto file = ctx.dialogs().openFile(request(title, caption, prompt));
  if (!file) return std::nullopt;
  appledouble::SidecarState state = appledouble::SidecarState::Absent;
  auto fork = openResourceFork(file->absolutePath(), &state);
  const FileItem sidecar(appledouble::sidecarPath(file->absolutePath()));
  if (state == appledouble::SidecarState::TooLarge) {
    ctx.message(sidecarTooLargeMessage(sidecar.absolutePath()));
    return std::nullopt;
  }
  if (state == appledouble::SidecarState::Damaged) {
    ctx.message(sidecarDamagedMessage(sidecar.absolutePath(), sidecar.length()));
    return std::nullopt;
  }
  // The fork is a part of the file: a file protected from writing keeps its fork as it is.
  const bool protectedFile = replaceProblem(file->absolutePath()) != FileProblem::None ||
                             replaceProblem(sidecar.absolutePath()) != FileProblem::None;
  if (!fork || (forWriting && protectedFile)) {
    ctx.message(kMsgNoResourceFork);
    return std::nullopt;
  }
  return ChosenFork{*file, std::move(*fork)};
}
}  // namespace

std::string sidecarTooLargeMessage(const std::string& sidecarPath) {
  return "the resource fork's sidecar \"" + sidecarPath +
         "\" is larger than an AppleDouble file can be (a resource fork holds at most 16 MiB); it was neither "
         "read nor changed.";
}

std::string sidecarDamagedMessage(const std::string& sidecarPath, int64_t length) {
  return "the resource fork's sidecar \"" + sidecarPath + "\" is damaged: its " + std::to_string(length) +
         " bytes hold no AppleDouble header, or entries that lie outside them or overlap; it was neither read nor "
         "changed.";
}

std::string forkNotSavedMessage(const std::string& sidecarPath, const ForkSave& save) {
  const std::string start = "the resource fork could not be written into \"" + sidecarPath + "\"";
  switch (save.status) {
    case ForkSave::Status::Written:
      break;
    case ForkSave::Status::NoFork:
      return start + ": it no longer holds a resource fork, or cannot be read; it was left as it is.";
    case ForkSave::Status::TooLarge:
      return start + ": with these strings the fork would pass the bounds of its format (a resource fork holds at "
                     "most 16 MiB, its sidecar 18 MiB). The old sidecar was kept unchanged.";
    case ForkSave::Status::NotWritten:
      return start + ": " + outcomeReport(save.output, sidecarPath, FileNaming::Path);
  }
  return start + ". The old sidecar was kept unchanged.";
}

void LoadStriResource(EngineContext& ctx, bool editControlRows) {
  auto chosen = chooseResourceFork(
      ctx, "Select ZIVO File to read the 'stri'-Resource from", "Select",
      "select a executable file named 'A Bridge Too Far' for getting the 'stri'-resource.", false);
  if (!chosen) return;
  const FileItem& file = chosen->file;
  const std::string data = chosen->fork.get(kStriType, kStriResourceID);
  int32_t count = 0;
  if (data.empty()) {
    ctx.message("not enough memory to read into RAM, or empty or no 'stri' resource at all found with ID=" + kID);
  } else {
    ctx.setText(kStriFileNameLabel, "File: " + file.absolutePath());
    StriData parsed = ParseStriData(data);
    if (!parsed.tagIsStri()) ctx.message("invalid 'stri' header found inside resource: " + parsed.tag);
    count = parsed.count;
    if (count <= 0) {
      ctx.message("number of entries = 0, nothing will be read.");
    } else {
      ctx.removeAllRows(kStriList);
      for (const auto& entry : parsed.entries) {
        int row = ctx.addRow(kStriList, entry.text);
        ctx.setCellEditable(kStriList, row, 0, !entry.controlChars || editControlRows);
      }
    }
  }
  ctx.setText(kStriReportLabel, std::to_string(count) + " entries found.");
  ctx.setText(kStriCommentLabel, StriCountComment(count));
}

void SaveStriResource(EngineContext& ctx) {
  const std::vector<std::string> rows = listRows(ctx);
  ctx.message("This will overwrite existing 'stri'-resources with ID=" + kID +
              " without any warning! You can cancel in the next dialog.");
  auto chosen = chooseResourceFork(
      ctx, "Select ZIVO File to write the 'stri'-Resource to", "Patch",
      "select a executable file named 'A Bridge Too Far' for patching the 'stri'-resource.", true);
  if (!chosen) return;
  chosen->fork.add(BuildStriData(rows), kStriType, kStriResourceID, kStriResourceName);
  // The sidecar is rewritten through a temporary file: a failed write leaves the old one.
  // What the save left stays owed to its entry in the run's account, held by its Result, until its words
  // are shown: where an exception comes first, the run's words say it (and that the sidecar took its
  // name, which its output noted itself).
  const ForkSave save = saveResourceFork(chosen->file.absolutePath(), chosen->fork);
  const std::string sidecar = appledouble::sidecarPath(chosen->file.absolutePath());
  if (!save.written())
    ctx.message(forkNotSavedMessage(sidecar, save));
  else if (const std::string note = outcomeReport(save.output, sidecar, FileNaming::Path); !note.empty())
    ctx.message(note);
  save.output.account.said();
}

void ExportStriResource(EngineContext& ctx) {
  const std::vector<std::string> rows = listRows(ctx);
  const std::string fileNameLine = ctx.text(kStriFileNameLabel);
  FileRequest r = request("Enter Filename for Text Exporting", "Save",
                          "enter filename for a text file to store the entries.");
  // The list came from the file the label names: start beside it.
  const std::string loadedPrefix = "File: ";
  if (fileNameLine.rfind(loadedPrefix, 0) == 0)
    r.folder = FileItem(fileNameLine.substr(loadedPrefix.size())).parent().absolutePath();
  auto file = ctx.dialogs().saveFile(r);
  if (!file) return;
  FileError error;
  auto out = file->createBinaryFile("special/CC2DATA", &error);
  if (!out) {
    ctx.message(std::string("output file could not be created. ") + outputProblemSentence(*file, error));
    return;
  }
  // A game text with the creator of a text editor, given before the finish: the one finish stamps the
  // file and its sidecar, and its report names all that the sidecar's rewrite left.
  out->useMacCreator("ttxt");
  out->write(StriExportText(fileNameLine, rows));
  finishOutput(ctx, *out);
}

}  // namespace wendrake
