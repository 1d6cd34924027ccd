// The end-of-line converter: rewrites a text file so that every line ends with CR (the CC2 form,
// mode 2) or CR LF (the later games' form, mode 3), and lists each file it handled as a result row
// of the converter window's list.
//
// A converted file is read to its end, cut into lines by the line ends found in it, and replaced
// through a temporary file renamed over it: no line is cut short, and a run that fails leaves the file
// as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake {

// The converter window's list of handled files: "R" (read), "W" (written), "Filename".
extern const std::string kListFilesDone;

// Cuts text into lines by the line ends found in it and ends every line with the line end of `mode`
// (CR for 2, CR LF for any other code). LF ends a line in CR LF and LF text, CR in CR text; the other
// of the two bytes is dropped wherever it stands. Blank lines stay, a missing last line end is added,
// and CR or LF bytes after the last line end make no line of their own. Empty text stays empty;
// text without CR or LF becomes one line.
//
// The text comes in pieces, in order, and the result goes to `put` in pieces of about `pieceSize`
// bytes (a longer line comes whole), so a big file's text never has to be held at once.
class LineEndConverter {
 public:
  // `detected`: the end-of-line code of the whole text by eolCodeOf(text, true).
  LineEndConverter(int32_t detected, int32_t mode, size_t pieceSize, std::function<void(std::string_view)> put);
  void feed(std::string_view bytes);
  // Ends the last line and hands on the rest of the result.
  void finish();

 private:
  void append(const char* bytes, size_t count);

  std::string eol_;
  char ends_;
  char dropped_;
  size_t pieceSize_;
  std::function<void(std::string_view)> put_;
  std::string out_;
  bool lineOpen_ = false;  // bytes kept since the last line end
};

// The whole converted text of `content`.
std::string convertLineEnds(std::string_view content, int32_t mode);

// What became of one file given to the converter. A report of a file whose output began takes the
// output's entry in the run's account when it is made, and is never assigned whole: a report made anew
// and assigned over it would drop the hold, and with it what the finish left, where memory then runs out
// before its words are shown.
struct EolConversion {
  // Of a file whose output never began: it left nothing to say.
  EolConversion(bool converted, bool read, std::string message)
      : converted(converted), read(read), message(std::move(message)) {}
  EolConversion(RunAccount::Ref account, bool converted, bool read, std::string message, FileError nameUnflushed = {},
                bool nameUnflushedFileSystem = false)
      : converted(converted),
        read(read),
        message(std::move(message)),
        nameUnflushed(std::move(nameUnflushed)),
        nameUnflushedFileSystem(nameUnflushedFileSystem),
        account(std::move(account)) {}
  EolConversion(const EolConversion&) = default;
  EolConversion(EolConversion&&) = default;
  EolConversion& operator=(const EolConversion&) = delete;
  EolConversion& operator=(EolConversion&&) = delete;

  bool converted = false;
  // Whether the file could be read: it was opened, and read to its end where the run came so far. A
  // file that was read but whose new content could not take its place is read and not converted.
  bool read = false;
  // Why it was not: the file, the reason, and what became of the file. Where it was converted, what
  // else its finish met (the file removed meanwhile and written anew), mostly nothing.
  std::string message;
  // Why its folder could not be flushed after its new content took its name, where that is why it is
  // not counted as converted: it holds its new content, but the name may not have reached the disk.
  FileError nameUnflushed;
  // Whether that error came from the flush of the folder's whole file system, tried where the folder
  // could not be flushed by itself.
  bool nameUnflushedFileSystem = false;
  // Where the finish left a temporary file beside it, what a folder run says of it, naming that file and
  // what it holds: the whole new text, where it was written over the file in place (another user's
  // file, say) and the copy stopped part way, another program wrote to the file or put another under
  // its name meanwhile, or the file was protected too late to keep it; another program's file that
  // could not be put back; a temporary file that could not be removed. Empty otherwise.
  std::string leftBeside;
  // Where the file's folder was moved during the run: where the file stands now (empty otherwise, and
  // where no path the run can tell reaches it), which its row names.
  std::string fileNow;
  // Whether leftBeside says that the file's folder was moved or removed during the run.
  bool folderMoveSaid = false;
  // The output's entry in the run's account: what the message and leftBeside name stays owed to it until
  // they are shown (said()), and is said by the run's words where an exception comes first.
  const RunAccount::Ref account;
  void said() const { account.said(); }
};

// A folder held by a descriptor that opens nothing (O_PATH) while this lives: where it is moved
// meanwhile, RunAccount::folderNow tells where it stands. None where `path` is empty or cannot be opened.
struct HeldFolder {
  HeldFolder() = default;
  explicit HeldFolder(const std::string& path);
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder();
  int fd = -1;
};

// Rewrites one file with the line ends of `mode`. Not converted, with a message that names the file
// and says why, when it is not given, cannot be read, cannot be replaced by a new file (a file or a
// folder the user may not write, a read-only disk), could not be read whole, or could not take its
// new content (a full disk, an I/O error); the file then stays as it was. A symbolic link is
// followed: the file it names is rewritten and the link stays.
EolConversion ConvertTextFile(const FileItem* file, int32_t mode);

// A file whose new content took its name, but whose name may not have reached the disk (its folder's
// flush failed: `error`): converted, but not counted so.
struct UnsureConversion {
  std::string path;
  FileError error;
  bool throughFileSystem = false;  // the error came from the flush of its folder's whole file system
};
// What a run says of such files: for one, "could not convert "<path>" for sure. " and the sentence that
// its name may not have reached the disk, with the reason; for several, "could not convert <n> files
// for sure." and such a sentence naming the files of each reason.
std::string unsureConversionsMessage(const std::vector<UnsureConversion>& files);

// Converts `file` with its result row: "-" and the path first, then "ok" under R and W when it was
// converted; "ok" under R and "err" under W when it was read but is not counted as converted (not
// written, or written under a name that may not have reached the disk); "err" under R when it could
// not be read.
EolConversion convertWithResultRow(EngineContext& ctx, const FileItem& file, int32_t mode);

// Asks for one text file, converts it and appends its result row below the rows already listed.
// Whatever the user chose gets its row; one that is not converted is also named in a message that
// says why.
void AskForThisFile(EngineContext& ctx, int32_t mode);

}  // namespace wendrake
