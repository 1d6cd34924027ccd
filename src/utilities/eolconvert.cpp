#include "utilities/eolconvert.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/lineutils.h"
#include "platform/io/dialogs.h"

namespace wendrake {

const std::string kListFilesDone = "ListBoxFilesDone";

namespace {
constexpr int kColumnRead = 0;
constexpr int kColumnWritten = 1;
constexpr int kColumnFilename = 2;
// Big enough for the file layer to write each piece straight to the file.
constexpr size_t kPieceSize = 1 << 20;

const char* findByte(const char* from, const char* end, char byte) {
  const void* at = std::memchr(from, byte, static_cast<size_t>(end - from));
  return at ? static_cast<const char*>(at) : end;
}
}  // namespace

void convertLineEnds(std::string_view content, int32_t mode, size_t pieceSize,
                     const std::function<void(std::string_view)>& put) {
  const std::string eol = gmGetEOL(mode);
  std::string out;
  out.reserve(pieceSize + eol.size());
  auto append = [&](const char* bytes, size_t count) {
    out.append(bytes, count);
    if (out.size() >= pieceSize) {
      put(out);
      out.clear();
    }
  };

  // Text whose only line ends close it is still cut by them, so its blank lines stay.
  const int32_t detected = eolCodeOf(content, true);
  if (detected == kEolNone) {
    if (!content.empty()) {
      append(content.data(), content.size());
      append(eol.data(), eol.size());
    }
  } else {
    const char ends = detected == kEolCR ? '\r' : '\n';
    const char dropped = detected == kEolCR ? '\n' : '\r';
    const char* p = content.data();
    const char* const end = p + content.size();
    const char* nextDropped = findByte(p, end, dropped);
    bool lineOpen = false;  // bytes kept since the last line end
    for (;;) {
      const char* nextEnd = findByte(p, end, ends);
      for (; nextDropped < nextEnd; nextDropped = findByte(p, end, dropped)) {
        if (nextDropped > p) {
          append(p, static_cast<size_t>(nextDropped - p));
          lineOpen = true;
        }
        p = nextDropped + 1;
      }
      if (nextEnd > p) {
        append(p, static_cast<size_t>(nextEnd - p));
        lineOpen = true;
      }
      if (nextEnd == end) break;
      append(eol.data(), eol.size());
      lineOpen = false;
      p = nextEnd + 1;
    }
    // Dropped bytes alone after the last line end are no line.
    if (lineOpen) append(eol.data(), eol.size());
  }
  if (!out.empty()) put(out);
}

std::string convertLineEnds(std::string_view content, int32_t mode) {
  std::string whole;
  convertLineEnds(content, mode, 1 << 16, [&](std::string_view piece) { whole.append(piece); });
  return whole;
}

bool ConvertTextFile(const FileItem* file, int32_t mode) {
  if (!file || !file->valid() || !file->exists() || !file->isReadable() || !file->isWritable() ||
      file->isFolder())
    return false;
  // A pipe would block the read for good, and a device or socket must not become a plain file.
  if (!file->isFile()) return false;
  try {
    auto in = file->openForReading();
    if (!in) return false;
    const auto length = static_cast<size_t>(in->length());
    // Not zero-filled: every byte is read over at once.
    std::unique_ptr<char[]> content(new char[length ? length : 1]);
    if (in->read(content.get(), length) != length) return false;
    in->close();
    // A link stays a link: the file it names is the one replaced. Until the commit renames the
    // temporary file over it, the file stays as it was.
    const FileItem target = file->isLink() ? file->resolved() : *file;
    auto out = target.createBinaryFile("");
    if (!out) return false;
    convertLineEnds(std::string_view(content.get(), length), mode, kPieceSize,
                    [&](std::string_view piece) { out->write(piece.data(), piece.size()); });
    return out->commit();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool convertWithResultRow(EngineContext& ctx, const FileItem& file, int32_t mode) {
  const int row = ctx.addRow(kListFilesDone, "-");
  ctx.setCell(kListFilesDone, row, kColumnFilename, file.absolutePath());
  const bool ok = ConvertTextFile(&file, mode);
  if (ok) {
    ctx.setCell(kListFilesDone, row, kColumnRead, "ok");
    ctx.setCell(kListFilesDone, row, kColumnWritten, "ok");
  } else {
    ctx.setCell(kListFilesDone, row, kColumnRead, "err");
  }
  ctx.refresh();
  return ok;
}

void AskForThisFile(EngineContext& ctx, int32_t mode) {
  FileRequest request;
  request.title = "Search a text file to change it's contents";
  request.prompt = "select a CC2 text file to convert it.";
  request.actionCaption = "Select";
  auto file = ctx.dialogs().openFile(request);
  if (!file || !file->exists() || file->isFolder()) return;
  convertWithResultRow(ctx, *file, mode);
}

}  // namespace wendrake
