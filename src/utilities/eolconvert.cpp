#include "utilities/eolconvert.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "platform/io/dialogs.h"

namespace wendrake {

const std::string kListFilesDone = "ListBoxFilesDone";

namespace {
constexpr int kColumnRead = 0;
constexpr int kColumnWritten = 1;
constexpr int kColumnFilename = 2;
// Big enough for the file layer to move each piece straight between the file and memory, small
// enough for a piece and its result to stay in the processor's cache.
constexpr size_t kPieceSize = 256 << 10;

const char* findByte(const char* from, const char* end, char byte) {
  const void* at = std::memchr(from, byte, static_cast<size_t>(end - from));
  return at ? static_cast<const char*>(at) : end;
}
}  // namespace

LineEndConverter::LineEndConverter(int32_t detected, int32_t mode, size_t pieceSize,
                                   std::function<void(std::string_view)> put)
    : eol_(gmGetEOL(mode)),
      // Text detected as having no line end holds neither CR nor LF, so any pair serves it.
      ends_(detected == kEolCR ? '\r' : '\n'),
      dropped_(detected == kEolCR ? '\n' : '\r'),
      pieceSize_(std::max<size_t>(pieceSize, 1)),
      put_(std::move(put)) {
  out_.reserve(pieceSize_ + eol_.size());
}

void LineEndConverter::append(const char* bytes, size_t count) {
  out_.append(bytes, count);
  if (out_.size() >= pieceSize_) {
    put_(out_);
    out_.clear();
  }
}

void LineEndConverter::feed(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const char* nextDropped = findByte(p, end, dropped_);
  for (;;) {
    const char* nextEnd = findByte(p, end, ends_);
    for (; nextDropped < nextEnd; nextDropped = findByte(p, end, dropped_)) {
      if (nextDropped > p) {
        append(p, static_cast<size_t>(nextDropped - p));
        lineOpen_ = true;
      }
      p = nextDropped + 1;
    }
    if (nextEnd > p) {
      append(p, static_cast<size_t>(nextEnd - p));
      lineOpen_ = true;
    }
    if (nextEnd == end) return;
    append(eol_.data(), eol_.size());
    lineOpen_ = false;
    p = nextEnd + 1;
  }
}

void LineEndConverter::finish() {
  // Dropped bytes alone after the last line end are no line.
  if (lineOpen_) append(eol_.data(), eol_.size());
  lineOpen_ = false;
  if (!out_.empty()) put_(out_);
  out_.clear();
}

std::string convertLineEnds(std::string_view content, int32_t mode) {
  std::string whole;
  LineEndConverter converter(eolCodeOf(content, true), mode, 1 << 16,
                             [&](std::string_view piece) { whole.append(piece); });
  converter.feed(content);
  converter.finish();
  return whole;
}

namespace {
std::string cannotConvert(const FileItem& file, const std::string& why) {
  return "could not convert \"" + file.absolutePath() + "\": " + why;
}

// The lead of a conversion whose name may not have reached the disk.
std::string notForSure(const std::string& what) { return "could not convert " + what + " for sure. "; }

// The sentence on a new content that could not take the file's place (a link's target, `target`).
std::string notReplaced(const FileItem& file, const FileItem& target, const OutputFile::Result& result) {
  return cannotConvert(file, outcomeReport(result, target.absolutePath(), FileNaming::Path));
}

// Why a new content for `file` cannot even be begun (a folder that takes no new file is named).
std::string notCreated(const FileItem& file, const FileError& error) {
  return cannotConvert(file, problemReason(error) + ". It was left as it was.");
}

// What a folder run says of a file whose finish left a temporary file beside it, or whose folder was moved
// while its new text was copied over it (where it stands now is said): the whole new text
// of a copy over it in place that did not end whole or was protected too late, a file another program
// saved under the name that could not be put back, a temporary file that could not be removed. A
// folder run shows a file by its row alone, and the user must learn which temporary file holds what.
// The single-file run's own words, but for the flush of the name, which the closing message says of
// all such files at once.
std::string leftBeside(const FileItem& file, const FileItem& target, OutputFile::Result result) {
  if (result.filesLeft().empty() && result.targetNow.empty() && !result.folderGone) return "";
  result.nameUnflushed = {};
  return result.outcome == OutputOutcome::Written ? outcomeReport(result, target.absolutePath(), FileNaming::Path)
                                                  : notReplaced(file, target, result);
}
}  // namespace

HeldFolder::HeldFolder(const std::string& path)
    : fd(path.empty() ? -1 : ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

HeldFolder::~HeldFolder() {
  if (fd >= 0) ::close(fd);
}

namespace {

// ConvertTextFile, calling `step` after each piece of the file it reads and converts: a window repaints
// there while a big file converts.
EolConversion convertTextFile(const FileItem* file, int32_t mode, const std::function<void()>& step) {
  if (!file || !file->valid()) return {false, false, "no file was given to convert."};
  // A pipe would block the read for good, and a device or socket must not become a plain file.
  const FileProblem problem = file->readProblem();
  if (problem != FileProblem::None) return {false, false, cannotReadMessage(*file, problem)};
  bool read = false;
  // How the finish ended, where it did before memory ran out.
  std::optional<OutputOutcome> finished;
  // The output's entry in the run's account, which knows, where memory runs out, whether the new text
  // took the file's place and which temporary files it left.
  RunAccount::Ref account;
  // The file's folder, held from the start: where memory runs out before the output begins, the file is
  // still named where it stands, its folder moved meanwhile.
  HeldFolder folder;
  std::string folderPath, name;
  try {
    folderPath = file->parent().absolutePath();
    name = file->name();
    folder.fd = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    FileProblem openProblem = FileProblem::Other;
    auto in = file->openForReading(&openProblem);
    if (!in) return {false, false, cannotReadMessage(*file, openProblem)};
    // A file written so recently that its times may not show a rewrite is told by its bytes.
    in->keepContentCheck();
    // Text whose only line ends close it is still cut by them, so its blank lines stay.
    const int32_t detected = eolCodeOf(*in, true);
    in->setPosition(0);
    // A link stays a link: the file it names is the one replaced. Until the commit renames the
    // temporary file over it, the file stays as it was, so the whole file is read in pieces.
    const FileItem target = file->isLink() ? file->resolved() : *file;
    FileError error{FileProblem::Other, 0};
    auto out = target.createBinaryFile("", &error);
    // The file opened for reading; what stops the run is that no new content can take its place.
    if (!out) return {false, true, notCreated(*file, error)};
    account = out->account();
    // A file that changed while it was read is left as it is now.
    out->addInput(*in);
    // The window repaints while the result is copied over another user's file in place, too.
    out->whileCopying(step);
    LineEndConverter converter(detected, mode, kPieceSize,
                               [&](std::string_view piece) { out->write(piece.data(), piece.size()); });
    std::unique_ptr<char[]> piece(new char[kPieceSize]);
    while (size_t n = in->read(piece.get(), kPieceSize)) {
      converter.feed(std::string_view(piece.get(), n));
      step();
    }
    converter.finish();
    read = !in->endedEarly();
    in->close();
    const OutputFile::Result result = out->replace();
    finished = result.outcome;
    // What else the finish met (the file removed meanwhile and written anew, say) is said too. A name
    // that may not have reached the disk may be lost after a restart: that file is not counted as
    // converted.
    const bool written = result.outcome == OutputOutcome::Written;
    const bool unsure = written && result.nameUnflushed.problem != FileProblem::None;
    // A file cut short after its last piece was read was not read whole either.
    if (!written)
      for (const OutputFile::InputNote& input : result.inputs)
        if (input.change == InputChange::EndedEarly) read = false;
    // The report holds the output's entry from the moment it is made, on every branch.
    EolConversion conversion(
        result.account, written && !unsure, written || read,
        unsure    ? notForSure("\"" + file->absolutePath() + "\"") +
                        outcomeReport(result, target.absolutePath(), FileNaming::Path)
        : written ? outcomeReport(result, target.absolutePath(), FileNaming::Path)
                  : notReplaced(*file, target, result),
        unsure ? result.nameUnflushed : FileError{}, unsure && result.nameUnflushedFileSystem);
    conversion.leftBeside = leftBeside(*file, target, result);
    // Where its folder was moved during the run, its row names it where it stands now.
    conversion.fileNow = result.targetNow.empty() ? result.account.pathIfMoved() : result.targetNow;
    conversion.folderMoveSaid = !conversion.leftBeside.empty() && (result.folderGone || !result.targetNow.empty() ||
                                                                   result.error.problem == FileProblem::FolderMoved);
    return conversion;
  } catch (const std::bad_alloc&) {
    // What the finish left (the temporary files it could not remove, the whole new text of a copy over the
    // file in place that had changed it) is due in the run's account, which the run's next message says;
    // nothing of it is taken here, so memory refused again loses none of it.
    account.due();
    // Where its folder was moved meanwhile, the file is named where it stands, by its row too.
    std::string moved = account.pathIfMoved();
    if (moved.empty() && !account && folder.fd >= 0) {
      moved = RunAccount::pathIn(folder.fd, folderPath, name);
      if (moved == file->absolutePath()) moved.clear();
    }
    // The new text took the file's place before memory ran out: it is converted.
    const bool converted = finished == OutputOutcome::Written || account.tookName();
    const bool changed = account.changedFile() || finished;
    EolConversion stopped(converted, converted || read,
                          converted ? std::string()
                                    : cannotConvert(moved.empty() ? *file : FileItem(moved),
                                                    changed ? "there was not enough memory."
                                                            : "there was not enough memory. It was left as it was."));
    stopped.fileNow = moved;
    return stopped;
  }
}
}  // namespace

EolConversion ConvertTextFile(const FileItem* file, int32_t mode) { return convertTextFile(file, mode, [] {}); }

std::string unsureConversionsMessage(const std::vector<UnsureConversion>& files) {
  if (files.empty()) return "";
  std::string text =
      notForSure(files.size() == 1 ? "\"" + files.front().path + "\"" : std::to_string(files.size()) + " files");
  // One sentence for the files of each reason, in the order the run met the reasons.
  std::vector<bool> said(files.size(), false);
  for (size_t i = 0; i < files.size(); ++i) {
    if (said[i]) continue;
    std::vector<std::string> paths;
    for (size_t j = i; j < files.size(); ++j) {
      if (said[j] || files[j].error.problem != files[i].error.problem || files[j].error.error != files[i].error.error ||
          files[j].throughFileSystem != files[i].throughFileSystem)
        continue;
      said[j] = true;
      paths.push_back(files[j].path);
    }
    text += (i == 0 ? "" : " ") + namesUnflushedSentence(paths, files[i].error, files[i].throughFileSystem);
  }
  return text;
}

EolConversion convertWithResultRow(EngineContext& ctx, const FileItem& file, int32_t mode) {
  const int row = ctx.addRow(kListFilesDone, "-");
  ctx.setCell(kListFilesDone, row, kColumnFilename, file.absolutePath());
  // The engine runs with no event processing, so the window repaints only when asked: once the row is
  // listed and after each piece of the file, at the rate the window allows. A dialog that closed just
  // before leaves its pixels over the list for a moment, not for as long as a big file converts.
  ctx.refresh();
  const EolConversion result = convertTextFile(&file, mode, [&ctx] { ctx.refresh(); });
  // Its folder was moved meanwhile: the row names the file where it stands.
  if (!result.fileNow.empty()) ctx.setCell(kListFilesDone, row, kColumnFilename, result.fileNow);
  ctx.setCell(kListFilesDone, row, kColumnRead, result.read ? "ok" : "err");
  if (result.read) ctx.setCell(kListFilesDone, row, kColumnWritten, result.converted ? "ok" : "err");
  ctx.refresh();
  return result;
}

void AskForThisFile(EngineContext& ctx, int32_t mode) {
  FileRequest request;
  request.title = "Search a text file to change it's contents";
  request.prompt = "select a CC2 text file to convert it.";
  request.actionCaption = "Select";
  auto file = ctx.dialogs().openFile(request);
  if (!file) return;
  const EolConversion result = convertWithResultRow(ctx, *file, mode);
  if (!result.message.empty()) ctx.message(result.message);
  result.said();
}

}  // namespace wendrake
