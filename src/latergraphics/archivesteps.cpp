/*
 * Shares the archive engines' closing steps: counting entries an archive cuts short and naming
 * them in one report, the save dialog of a rebuild, and the closing messages of a rebuild's
 * output.
 */
#include "latergraphics/archivesteps.h"

#include "common/enginesteps.h"

namespace wendrake::archivesteps {

bool ShortEntries::count(bool recordCut, bool pixelsCut) {
  // An entry cut in its record counts only there, even where its pixels are cut as well.
  if (recordCut) {
    ++records;
  } else if (pixelsCut) {
    ++pixels;
  }
  return recordCut || pixelsCut;
}

std::string ShortEntries::report(const FileItem& archive, const std::string& recordsWord) const {
  std::vector<std::string> missing;
  // Only kinds with at least one entry are named; with neither, the list passed on is empty.
  if (records > 0) missing.push_back(recordsWord + " of " + tgasteps::entriesText(records));
  if (pixels > 0) missing.push_back("the pixel words of " + tgasteps::entriesText(pixels));
  return tgasteps::cutReport(archive, listText(missing), images);
}

std::optional<FileItem> chooseNewArchive(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const std::string& filter,
                                         const FileItem& setFolder) {
  FileRequest save;
  save.title = title;
  save.prompt = prompt;
  save.actionCaption = "Create";
  save.suggestedName = suggestedName;
  save.filter = filter;
  save.folder = setFolder.parent().absolutePath();
  return ctx.dialogs().saveFile(save);
}

std::string noImageMessage(const std::string& what, const FileItem& folder) {
  return "no " + what + " was found in the folder \"" + folder.absolutePath() + "\": the archive holds no image.";
}

bool finishArchive(EngineContext& ctx, OutputFile& out, const std::vector<std::string>& problems) {
  const Finished f = finishOutputReport(ctx, out, FileNaming::Path, {}, !problems.empty());
  if (f.outcome == OutputOutcome::Failed) return false;
  if (problems.empty() && !f.report.empty()) ctx.message(f.report);
  // The report joins the last problem message, so it is said once, after every problem; with no
  // problems it stands alone, and an empty report shows nothing.
  for (size_t i = 0; i < problems.size(); ++i)
    ctx.message(i + 1 == problems.size() ? joinSentences({problems[i], f.report}) : problems[i]);
  f.account.said();
  return f.written();
}

}  // namespace wendrake::archivesteps
