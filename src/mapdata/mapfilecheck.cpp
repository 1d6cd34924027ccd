#include "mapdata/mapfilecheck.h"

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "common/textops.h"
#include "mapdata/mapdatafile.h"
#include "platform/io/textnumber.h"

namespace wendrake {

MapFileCheck CheckMapDataFile(const FileItem& file) {
  MapFileCheck check;
  // A file that cannot be read has no line ends to find: say why instead.
  if (const FileProblem problem = file.readProblem(); problem != FileProblem::None) {
    check.status = cannotReadMessage(file, problem);
    return check;
  }
  auto stream = file.openForReading();
  check.eol = stream ? gmDetermineFileDelimiter(*stream) : kEolNone;
  switch (check.eol) {
    case kEolLF: check.status = "VUdaro-like end-of-line delimiter found."; break;
    case kEolCR: check.status = "CC2-like end-of-line delimiter (CR) found."; break;
    case kEolCRLF: check.status = "CC3-like end-of-line delimiter (CR+LF) found."; break;
    default:
      check.status = "no valid end-of-line seperator found - action stopped!";
      return check;
  }

  if (!stream || stream->eof()) {
    // Readable a moment ago, now gone or emptied: nothing to check.
    check.status += " - error: empty file!";
    return check;
  }
  // A line the reader gives up on (a NUL byte in it) is no line: its bytes before that place give no
  // size, which the run, reading with the same reader, would not find either.
  LineReader in(*stream, check.eol);
  std::string line;
  in.next(line);
  check.format = DetermineHeaderIndicator(line);
  if (check.format == -1) {
    check.status += " - error: no valid CC2- or CC3-header found.";
    return check;
  }
  if (check.format == 3) in.next(line);  // the first CC3+ extra line
  if (in.next(line)) {
    check.maxx = leadingInt32(Wort(line, 1));
    if (in.next(line)) check.maxy = leadingInt32(Wort(line, 1));
  }
  stream->close();

  check.status += " CC" + decimal(check.format) + "-fileheader detected.";
  check.status += check.eol == kEolLF ? " UNIX (old VUdaro)" : check.eol == kEolCR ? " MAC" : " DOS";
  check.status += "-file format detected.";
  if (check.maxx < 1 || check.maxy < 1 || check.maxx > kMaxMapTiles || check.maxy > kMaxMapTiles) {
    check.status += " - error: no valid map dimensions found!";
    if (in.gaveUp() != TextEnd::None) check.status += " The file " + noTextClause(in) + ".";
    return check;
  }
  check.valid = true;
  return check;
}

}  // namespace wendrake
