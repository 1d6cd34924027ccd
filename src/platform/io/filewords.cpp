#include "platform/io/filewords.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace wendrake {

namespace {
std::string quoted(const std::string& path) { return "\"" + path + "\""; }
}  // namespace

std::string problemReason(FileProblem problem, int error) {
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
    case FileProblem::ReadOnlyFile:
      return "it is read-only, and you may not write it";
    case FileProblem::Immutable:
      return "it is marked immutable (chattr +i), so nobody may change or replace it";
    case FileProblem::AppendOnly:
      return "it is marked append-only (chattr +a), so it may only grow and never be replaced";
    case FileProblem::ReadOnlyDisk:
      return "its disk is read-only";
    case FileProblem::LinkLoop:
      return "its path is a loop of links";
    case FileProblem::PathNotFolder:
      return "a part of its folder's path is a file, not a folder";
    case FileProblem::NameTooLong:
      return "its name is longer than the file system allows";
    case FileProblem::FolderMoved:
      return "its folder was moved or removed while the run wrote it";
    case FileProblem::FolderNotWritable:
      return "its folder may not be written: permission denied";
    case FileProblem::FolderImmutable:
      return "its folder is marked immutable (chattr +i), so nobody may add, remove or rename a file in it";
    case FileProblem::FolderAppendOnly:
      return "its folder is marked append-only (chattr +a), so files may be added to it but not removed or renamed";
    case FileProblem::NoFreeName:
      return "no free name for its temporary file was found beside it";
    case FileProblem::DiskFull:
      return "the disk is full";
    case FileProblem::QuotaExceeded:
      return "your disk quota is used up";
    case FileProblem::IOError:
      return "the disk reported an input/output error";
    case FileProblem::Other:
      break;
  }
  if (error != 0) {
    // The system's own words, as a clause of our sentence.
    std::string words = std::strerror(error);
    if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return "the system refused it (" + words + ")";
  }
  return "the system refused it";
}

namespace {
// A folder that refuses a name in it, in the system's words: a permission denied, or an operation not
// permitted (a mark, or a refusal that is no permission's).
std::string folderRefusal(int error) {
  return error == EPERM ? "its folder may not be written: operation not permitted"
                        : "its folder may not be written: permission denied";
}
}  // namespace

std::string problemReason(const FileError& e) {
  // A problem of the folder names it: the file's own permissions may well allow writing.
  if (e.problem == FileProblem::FolderMoved && !e.path.empty())
    return "its folder " + quoted(e.path) + " was moved or removed while the run wrote it";
  // A folder's mark, and a refusal that is no permission's (EPERM), are said as the system said them.
  const bool ofFolder = e.problem == FileProblem::FolderNotWritable || e.problem == FileProblem::FolderImmutable ||
                        e.problem == FileProblem::FolderAppendOnly;
  if (ofFolder && !e.path.empty()) {
    std::string reason = e.problem == FileProblem::FolderNotWritable ? folderRefusal(e.error) : problemReason(e.problem);
    return reason.replace(0, std::string("its folder").size(), "its folder " + quoted(e.path));
  }
  if (e.problem == FileProblem::FolderNotWritable) return folderRefusal(e.error);
  return problemReason(e.problem, e.error);
}

std::string countAtSentenceStart(int64_t n) {
  static const char* const kWords[] = {"No", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
  return n >= 0 && n <= 10 ? std::string(kWords[n]) : std::to_string(n);
}

std::string severalFiles(std::string reason) {
  if (reason.starts_with("its ")) reason.replace(0, 3, "their");
  return reason;
}

std::string listText(const std::vector<std::string>& parts) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text;
}

void appendSentence(std::string& text, const std::string& sentence) {
  if (sentence.empty()) return;
  if (text.empty()) {
    text = sentence;
    return;
  }
  text += ' ';
  text += static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  text.append(sentence, 1);
}

std::string joinSentences(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) appendSentence(text, sentence);
  return text;
}

namespace {
using Leftover = OutputFile::Leftover;
using Holds = Leftover::Holds;

// What one left file holds, for the file `of`: "holds ..." or "is ...".
std::string holdsText(Holds holds, const std::string& of) {
  switch (holds) {
    case Holds::Result:
      return "holds the whole result for " + quoted(of) + ", which was not put in place";
    case Holds::DegradedResult:
      return "holds the result for " + quoted(of) +
             " made from an input that ended early or changed, which was not put in place";
    case Holds::UnflushedResult:
      return "holds the result for " + quoted(of) +
             ", which was not put in place; the disk did not confirm the write, so the result in it may be "
             "incomplete";
    case Holds::Unfinished:
      return "holds an unfinished result for " + quoted(of);
    case Holds::CopyOfResult:
      return "holds a copy of the result written to " + quoted(of);
    case Holds::OldFile:
      return "holds the file that stood under the name " + quoted(of) + " before";
    case Holds::ResultOverPart:
    case Holds::ResultOverLengthened:
    case Holds::ResultBeside:
    case Holds::ResultBesideAnother:
    case Holds::ResultBesideLengthened:
      return "holds the whole result for " + quoted(of);
    case Holds::TakenFromName:
    case Holds::Theirs:
      return "holds what came out from under the name " + quoted(of);
    case Holds::SecondName:
    case Holds::SidecarKind:
      break;
  }
  return "is a second name of " + quoted(of);
}

// The same for several left files, one for each of the files `ofs`, in their order.
std::string holdText(Holds holds, const std::vector<std::string>& ofs) {
  std::vector<std::string> named;
  for (const std::string& of : ofs) named.push_back(quoted(of));
  const std::string files = listText(named);
  // Of two, "neither"; of more, "none".
  const std::string noneOf = ofs.size() == 2 ? "neither of which" : "none of which";
  switch (holds) {
    case Holds::Result:
      return "hold the whole results for " + files + ", in that order, " + noneOf + " was put in place";
    case Holds::DegradedResult:
      return "hold the results for " + files +
             ", in that order, made from inputs that ended early or changed, " + noneOf + " was put in place";
    case Holds::UnflushedResult:
      return "hold the results for " + files +
             ", in that order, " + noneOf + " was put in place; the disk did not confirm the writes, so the results "
             "in them may be incomplete";
    case Holds::Unfinished:
      return "hold unfinished results for " + files + ", in that order";
    case Holds::CopyOfResult:
      return "hold copies of the results written to " + files + ", in that order";
    case Holds::OldFile:
      return "hold the files that stood under the names " + files + " before, in that order";
    case Holds::ResultOverPart:
    case Holds::ResultOverLengthened:
    case Holds::ResultBeside:
    case Holds::ResultBesideAnother:
    case Holds::ResultBesideLengthened:
      return "hold the whole results for " + files + ", in that order";
    case Holds::TakenFromName:
    case Holds::Theirs:
      return "hold what came out from under the names " + files + ", in that order";
    case Holds::SecondName:
    case Holds::SidecarKind:
      break;
  }
  return "are second names of " + files + ", in that order";
}

// Where the folder of left files went where the run cannot tell: a folder moved during the run is named
// where it stands now, but one moved out of the run's sight (removed, or moved where no path reaches)
// only by the path it had, and that is said in a sentence of its own.
std::string folderGoneSentence(const Leftover& first, bool one, const std::vector<FileError>& saidBefore) {
  if (first.startedIn.empty()) return "";
  // (A failure whose reason said that this folder was moved or removed said it already.)
  for (const FileError& said : saidBefore)
    if (said.problem == FileProblem::FolderMoved && said.path == first.startedIn) return "";
  return std::string(one ? "That file's folder was moved during the run to a place the run cannot see; it was "
                         : "Those files' folder was moved during the run to a place the run cannot see; it was ") +
         quoted(first.startedIn) + " when the run began.";
}

// How a file was protected, as "The file <file> was <how>".
std::string protectedHow(FileProblem protection) {
  switch (protection) {
    case FileProblem::Immutable:
      return "marked immutable";
    case FileProblem::AppendOnly:
      return "marked append-only";
    default:
      return "made read-only";
  }
}

// A file (`file`, quoted) the copy in place lengthened with zeros before its first byte and could not cut
// back, with the whole result in `at` (quoted): where a protection kept it so, that protection is said.
std::string lengthenedSentence(const std::string& file, FileProblem protection, const std::string& at) {
  if (protection == FileProblem::None)
    return "Nothing of the result was written over the file " + file + " in place, but " + kLengthenedFile +
           "; the whole result is in " + at + ".";
  return "The file " + file + " was " + protectedHow(protection) +
         " during the run, before the first byte of the result was written over it in place, but " +
         kLengthenedFile + "; the whole result is in " + at + ".";
}

// Another program's new file (`file`, quoted) put under the name while the result was copied over the old
// one in place, with the whole result in `at` (quoted).
std::string anotherFileDuringCopy(const std::string& file, const std::string& at) {
  return "Another program put a new file " + file +
         " under the name while the result was written over the old one in place; the new file was kept, and the "
         "whole result is in " + at + ".";
}

// What a sidecar that could not take its output's kind says after its lead.
constexpr const char* kSidecarKindRefused = " could not take the new file kind";

// "The file "<output>" was written, but its sidecar "<sidecar>" could not take the new file kind".
std::string sidecarRefusedLead(const std::string& output, const std::string& sidecar) {
  return "The file " + quoted(output) + " was written, but its sidecar " + quoted(sidecar) + kSidecarKindRefused;
}

// A sidecar (`left.of`) that kept its kind, as the run's words say it where its output's own are lost: in
// those words where its rewrite was refused (`why`, or the protection `mark`; Other: a reason its output's
// words gave), or that the run stopped before it was given the new kind. A reason given before it
// (`saidBefore`) is not given again.
std::string sidecarKindSentence(const Leftover& left, const std::vector<FileError>& saidBefore) {
  const size_t slash = left.of.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : left.of.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? left.of : left.of.substr(slash + 1);
  const std::string file = folder + (name.starts_with("._") ? name.substr(2) : name);
  if (left.why.problem == FileProblem::None && left.mark == FileProblem::None)
    return "The run stopped before the sidecar " + quoted(left.of) + " of the file " + quoted(file) +
           " was given the new file kind: it keeps the kind it had.";
  const std::string lead = sidecarRefusedLead(file, left.of);
  if (left.why.problem == FileProblem::None) {
    if (left.mark == FileProblem::Other) return lead + ".";
    // (A mark is the sidecar's own, as another file's alike is said: the same reason.)
    for (const FileError& said : saidBefore)
      if (said.problem == left.mark && said.path.empty()) return lead + ", for the same reason.";
    return lead + ": " + problemReason(left.mark) + ".";
  }
  if (std::find(saidBefore.begin(), saidBefore.end(), left.why) != saidBefore.end())
    return lead + ", for the same reason.";
  return lead + ": " + problemReason(left.why) + ".";
}

// A file the run kept on purpose when it stopped before it could remove it or hand it over: it holds
// what the file under the name now lacks, or what came out from under it.
std::string keptOnPurpose(const Leftover& left, const std::vector<FileError>& saidBefore) {
  const std::string file = quoted(left.of), path = quoted(left.path);
  std::string sentence;
  switch (left.holds) {
    case Holds::ResultOverPart:
      sentence = "The run stopped while it wrote the result over the file " + file +
                 " in place, so the file may hold it only in part; the whole result is in " + path + ".";
      break;
    case Holds::ResultOverLengthened:
    case Holds::ResultBesideLengthened:
      sentence = lengthenedSentence(file, left.mark, path);
      break;
    case Holds::ResultBeside:
      sentence = "The file " + file + " may not hold the result whole; the whole result for it is in " + path + ".";
      break;
    case Holds::ResultBesideAnother:
      sentence = anotherFileDuringCopy(file, path);
      break;
    case Holds::TakenFromName:
      sentence = "The result took the place of the file " + file +
                 " in one exchange, and the run stopped before it could look at what came out from under the name: "
                 "that is in " + path +
                 ", the file that stood there before or one another program saved there at that very moment; keep "
                 "the one you want under the name and delete the other.";
      break;
    case Holds::Theirs:
      sentence = "The file " + path + " holds a file taken from under the name " + file +
                 " during the run: the one that stood there before, or one another program saved there; keep the one "
                 "you want under the name and delete the other.";
      break;
    default:
      sentence = "The temporary file " + path + " " + holdsText(left.holds, left.of) + ".";
  }
  return joinSentences({sentence, folderGoneSentence(left, true, saidBefore)});
}
}  // namespace

std::string leftoversSentence(const std::vector<OutputFile::Leftover>& left, const std::vector<FileError>& saidBefore) {
  // A second name is said after the file it names, which may be left too; a sidecar that kept its kind
  // after the files, as its file's finish came to it last.
  const auto place = [](const Leftover& file) {
    return file.holds == Holds::SidecarKind ? 2 : file.holds == Holds::SecondName ? 1 : 0;
  };
  std::vector<const Leftover*> order;
  for (const int at : {0, 1, 2})
    for (const auto& file : left)
      if (place(file) == at) order.push_back(&file);
  // A file two accounts of one run said (the set's, and its file's own) is named once.
  std::vector<bool> said(order.size(), false);
  for (size_t j = 1; j < order.size(); ++j)
    for (size_t k = 0; k < j && !said[j]; ++k)
      said[j] = !said[k] && order[k]->holds == order[j]->holds && order[k]->path == order[j]->path &&
                order[k]->of == order[j]->of;
  std::vector<std::string> sentences;
  // What the text says before each sentence: the reasons given before it, and the folders said to have gone
  // out of sight (each once).
  std::vector<FileError> before = saidBefore;
  const auto folderGone = [&before](const Leftover& file) {
    if (!file.startedIn.empty()) before.push_back(FileError{FileProblem::FolderMoved, 0, file.startedIn});
  };
  bool filesReasons = false;
  for (size_t i = 0; i < order.size(); ++i) {
    if (said[i]) continue;
    const Leftover& first = *order[i];
    if (first.holds == Holds::SidecarKind) {
      said[i] = true;
      // (The files said before the sidecars may have given their reasons.)
      if (!filesReasons) {
        filesReasons = true;
        for (size_t j = 0; j < i; ++j)
          if (order[j]->why.problem != FileProblem::None) before.push_back(order[j]->why);
      }
      sentences.push_back(sidecarKindSentence(first, before));
      if (first.why.problem != FileProblem::None) before.push_back(first.why);
      else if (first.mark != FileProblem::None && first.mark != FileProblem::Other)
        before.push_back(FileError{first.mark});
      continue;
    }
    if (first.why.problem == FileProblem::None) {
      said[i] = true;
      sentences.push_back(keptOnPurpose(first, before));
      folderGone(first);
      continue;
    }
    // One sentence for the files of one reason that hold alike, as the names that may be lost are said.
    std::vector<std::string> paths, ofs;
    bool oneOf = true;
    for (size_t j = i; j < order.size(); ++j) {
      const Leftover& file = *order[j];
      if (said[j] || file.holds != first.holds || file.why != first.why || file.startedIn != first.startedIn) continue;
      said[j] = true;
      paths.push_back(quoted(file.path));
      ofs.push_back(file.of);
      oneOf = oneOf && file.of == first.of;
    }
    const bool one = paths.size() == 1;
    // A reason is given once: files of the same reason that hold otherwise, or that a failure said before
    // them, are said as such.
    bool sameReason = std::find(before.begin(), before.end(), first.why) != before.end();
    for (size_t j = 0; j < i; ++j)
      sameReason = sameReason || (order[j]->why.problem != FileProblem::None && order[j]->why == first.why &&
                                  order[j]->startedIn == first.startedIn);
    const std::string reason = problemReason(first.why);
    const std::string why = sameReason ? " could not be removed either, for the same reason, and can be deleted: "
                                       : " could not be removed (" + (one ? reason : severalFiles(reason)) +
                                             ") and can be deleted: ";
    sentences.push_back((one ? "The temporary file " : "The temporary files ") + listText(paths) + why +
                        (one     ? "it " + holdsText(first.holds, ofs.front())
                         : oneOf ? "each " + holdsText(first.holds, ofs.front())
                                 : "they " + holdText(first.holds, ofs)) +
                        ".");
    sentences.push_back(folderGoneSentence(first, one, before));
    folderGone(first);
  }
  return joinSentences(sentences);
}

std::string stoppedByErrorMessage(const std::string& what, const std::string& left) {
  std::string words = what.empty() ? std::string("unknown error") : what;
  if (words.back() != '.') words += '.';
  return joinSentences({"An unexpected error stopped this operation: " + words, left});
}

std::string placedSentence(const PlacedFile& placed) {
  std::string sentence = "The result had taken its name " + quoted(placed.target) + " before the run stopped";
  if (!placed.nameFlushed) {
    sentence += ", but the name may not have reached the disk yet: after a restart the file may be missing";
    if (placed.overFile) sentence += ", or the file that stood there before may stand there again";
  }
  return sentence + ".";
}

std::string placedSentences(const std::vector<PlacedFile>& placed) {
  std::vector<std::string> flushed, sentences;
  for (size_t i = 0; i < placed.size(); ++i) {
    const std::string& target = placed[i].target;
    bool first = true, nameFlushed = true, overFile = false;
    for (size_t j = 0; j < placed.size(); ++j) {
      if (placed[j].target != target) continue;
      first = first && j >= i;
      nameFlushed = nameFlushed && placed[j].nameFlushed;
      overFile = overFile || placed[j].overFile;
    }
    if (!first) continue;
    if (nameFlushed)
      flushed.push_back(target);
    else
      sentences.push_back(placedSentence({target, false, overFile}));
  }
  if (flushed.size() == 1) {
    sentences.insert(sentences.begin(), placedSentence({flushed.front()}));
  } else if (flushed.size() > 1) {
    for (std::string& target : flushed) target = quoted(target);
    sentences.insert(sentences.begin(),
                     "The results had taken their names " + listText(flushed) + " before the run stopped.");
  }
  return joinSentences(sentences);
}


std::string fileNamed(const std::string& path, FileNaming naming) {
  return naming == FileNaming::Path ? path : FileItem(path).name();
}

std::string endedEarlySentence(const std::string& input, const std::string& missing) {
  return "input file " + quoted(input) + " ends early: " + missing + ".";
}

std::string lacksSentence(const std::string& input, const std::string& missing) {
  return "input file " + quoted(input) + " lacks " + missing + ".";
}

std::string keptExistingSentence(const std::string& output) {
  return " The existing file " + quoted(output) + " was kept unchanged.";
}

std::string notReplacedSentence(const std::string& output) {
  return " The file " + quoted(output) + " was not replaced: it stays as that program left it.";
}

std::string changedWhileReadSentence(const std::string& input, InputChange change) {
  std::string what;
  switch (change) {
    case InputChange::None:
    case InputChange::EndedEarly:
    case InputChange::Contents:
      what = "another program wrote it (its length or its bytes changed)";
      break;
    case InputChange::Modified:
      what = "its modification time moved (another program wrote it, or set its time as touch does)";
      break;
    case InputChange::Replaced:
      what = "another program replaced, moved or removed the file under its name";
      break;
    case InputChange::Permissions:
      what = "only its permissions, owner or group changed";
      break;
    case InputChange::Attributes:
      what = "only its change time moved (its permissions, owner, links or extended attributes were touched)";
      break;
  }
  return "input file " + quoted(input) + " changed while it was read: " + what + ".";
}

namespace {
// Whether the engine's own words on a cut input speak of the input at `path`.
bool speaksOf(const CutInput& cut, const std::string& path) {
  return FileItem(cut.path).absolutePath() == FileItem(path).absolutePath();
}

// The sentences on the inputs that ended early or changed: the engine's own words for those it found
// cut, and the stream's note for those that were cut or changed while the run read them.
std::string inputsReport(const std::vector<CutInput>& cuts, const std::vector<OutputFile::InputNote>& notes,
                         FileNaming naming) {
  std::vector<std::string> sentences;
  for (const CutInput& cut : cuts) {
    // What an input lacks because another program cut it short while the run read it is said as
    // that: the file may well have been whole when it was chosen.
    bool cutWhileRead = false;
    for (const OutputFile::InputNote& note : notes)
      cutWhileRead = cutWhileRead || (note.change == InputChange::EndedEarly && speaksOf(cut, note.path));
    const std::string missing = cut.endedEarly ? cut.missing : "it lacks " + cut.missing;
    const std::string input = fileNamed(cut.path, naming);
    if (cutWhileRead)
      sentences.push_back(endedEarlySentence(input, std::string(kCutWhileRead) + " (" + missing + ")"));
    else
      sentences.push_back(cut.endedEarly ? endedEarlySentence(input, cut.missing) : lacksSentence(input, cut.missing));
  }
  std::vector<std::string> said;
  for (const OutputFile::InputNote& note : notes) {
    // One file read twice (a sidecar, read and then read again to be rewritten) is said once.
    if (std::find(said.begin(), said.end(), note.path) != said.end()) continue;
    said.push_back(note.path);
    const std::string input = fileNamed(note.path, naming);
    if (note.change != InputChange::EndedEarly) {
      sentences.push_back(changedWhileReadSentence(input, note.change));
      continue;
    }
    bool spoken = false;
    for (const CutInput& cut : cuts) spoken = spoken || speaksOf(cut, note.path);
    if (!spoken) sentences.push_back(endedEarlySentence(input, kCutWhileRead));
  }
  return joinSentences(sentences);
}

// What the report says of the file under the output's name that was kept (`file`, as the report
// names it), and why. Where the whole result stays beside it, what the file then holds is said with
// the files the output left (filesLeftSentence), and nothing here.
std::string keptSentence(const OutputFile::Result& result, const std::string& file) {
  if (!result.resultKeptAt.empty()) return "";
  const std::string named = quoted(file);
  switch (result.kept) {
    case OutputFile::Kept::Appeared:
      return " A file " + named + " appeared under the name during the run and was kept.";
    case OutputFile::Kept::Replaced:
      return " Another program put a new file " + named + " in the place of the old one during the run; it was kept.";
    case OutputFile::Kept::Rewritten:
      return " Another program wrote to the file " + named + " during the run; it was left as that program wrote it.";
    case OutputFile::Kept::Unsettled:
      return " The permissions, owner or attributes of the file " + named +
             " changed while the run put its result in place, so the result could not take them as they are; the "
             "file was kept unchanged.";
    case OutputFile::Kept::Protected:
      switch (result.protection) {
        case FileProblem::Immutable:
          return " The file " + named + " was marked immutable during the run and was kept unchanged.";
        case FileProblem::AppendOnly:
          return " The file " + named + " was marked append-only during the run and was kept unchanged.";
        case FileProblem::ReadOnlyDisk:
          return " The disk of the file " + named + " became read-only during the run; the file was kept unchanged.";
        default:
          return " The file " + named + " was made read-only during the run and was kept unchanged.";
      }
    case OutputFile::Kept::Degraded:
    case OutputFile::Kept::None:
      break;
  }
  return keptExistingSentence(file);
}

// Where the copy of a result over the file in place did not end whole, or the file was protected too
// late: what the file under the name (`file`, as the report names it) holds, and that the whole result
// is in the temporary file beside it.
std::string resultKeptSentence(const OutputFile::Result& result, const std::string& file) {
  const std::string named = quoted(file), at = quoted(result.resultKeptAt);
  switch (result.outcome) {
    case OutputOutcome::Failed:
      if (result.lengthened)
        return "Nothing of the result was written over the file in place, but " + std::string(kLengthenedFile) +
               "; the whole result is in " + at + ".";
      if (result.cutFailed)
        return "The whole result was written over the file in place, but the file could not be cut to its length, so "
               "the old file's last bytes remain behind it; the whole result is in " + at + ".";
      // A folder made at the name while the copy ran: the file written over went from the name.
      if (result.error.problem == FileProblem::Folder)
        return "The file that stood under the name was moved or removed while the result was written over it in "
               "place; the whole result is in " + at + ".";
      return "The file was written over in part; the whole result is in " + at + ".";
    case OutputOutcome::KeptExisting:
      break;
    case OutputOutcome::Written:
      if (result.protection != FileProblem::None)
        return "The file " + named + " was " + protectedHow(result.protection) +
               " while the result was written over it in place, too late to keep it: it now holds the result, and a "
               "copy of the whole result is in " + at + ".";
      return "A copy of the whole result is in " + at + ".";
  }
  switch (result.kept) {
    case OutputFile::Kept::Replaced:
      return anotherFileDuringCopy(named, at);
    case OutputFile::Kept::Rewritten: {
      // Where the copy over it in place had begun: when that program wrote, as far as a look can tell,
      // and what the file holds now.
      std::string when;
      if (result.lengthened && result.rewrittenBeforeLengthening)
        when = " right before the copy of the result over it in place lengthened it with zeros to make room (its "
               "write kept the file's length and time, so only its bytes told it); the copy stopped before its first "
               "byte, so the file holds that program's bytes followed by the copy's zeros, and the whole result is "
               "in ";
      else if (result.lengthened && result.rewrittenAroundLengthening)
        when = " right around the moment the copy of the result over it in place lengthened it with zeros to make "
               "room (no look can tell whether right before or right after); the copy stopped before its first "
               "byte, so the file holds what that program wrote, and its old bytes and the copy's zeros where that "
               "write did not reach; the whole result is in ";
      else if (result.lengthened)
        when = " after the copy of the result over it in place had lengthened it with zeros to make room; the copy "
               "stopped there, so the file holds what the other program wrote over the lengthened file, and the "
               "whole result is in ";
      else if (result.rewrittenAfterCopy)
        when = " right after the whole result was written over it in place, so the file holds the result as that "
               "program's write left it; the whole result is in ";
      else
        when = " while the result was written over it in place; the copy stopped there, so the file holds what "
               "that program wrote, and the part of the result written before it and the old bytes where that "
               "write did not reach; the whole result is in ";
      return "Another program wrote to the file " + named + when + at + ".";
    }
    case OutputFile::Kept::Protected:
      if (result.lengthened) return lengthenedSentence(named, result.protection, at);
      break;
    default:
      break;
  }
  // What the kept file is, as said where no result stays beside it, and where the result is.
  OutputFile::Result said = result;
  said.resultKeptAt.clear();
  std::string text = keptSentence(said, file);
  if (text.starts_with(' ')) text.erase(0, 1);
  return text + " The whole result is in " + at + ".";
}

// Where a file another program put under the name, or the file that stood there, stays beside the
// name: what it is and what stands under the name (`file`: the output's file, or its sidecar).
std::string theirsSentence(const OutputFile::Result& result, const std::string& file) {
  const std::string at = quoted(result.theirsKeptAt);
  // (Its reason leads the failure's words: it is not said twice.)
  if (result.exchangeUnknown)
    return "The result took the place of the file " + quoted(file) +
           " in one exchange, but the run could not then look at the name or at what came out from under it, so it "
           "could not undo the exchange and cannot tell for sure what stands where: the name most likely holds the "
           "result, and " +
           at +
           " the file that stood there before (or one another program saved there at that very moment); keep the "
           "one you want under the name and delete the other.";
  if (result.undoUnlooked)
    return "The run put back the file that stood under the name, but could not then look at what that brought "
           "out (" + problemReason(result.theirsError) + "): it is in " + at +
           ", the run's own result or a file another program saved under the name at that very moment; keep the "
           "one you want under the name and delete the other.";
  if (result.theirsSavedAgain && result.theirsIsLatest)
    return "Another program saved files under the name again and again while the run put back the one it had taken "
           "from there, and the run stopped after three tries: the latest of those files is in " + at +
           ", and an earlier one stands under the name: keep the one you want under the name and delete the other.";
  if (result.theirsSavedAgain)
    return "Another file was saved under the name while the run put back the one it had taken from there; that "
           "later file stands under the name, and the one taken from there is in " + at +
           ": keep the one you want under the name and delete the other.";
  return "The file that stood under the name " + quoted(file) + " at that moment could not be put back (" +
         problemReason(result.theirsError) + "); it is in " + at + ".";
}

// Adds a sentence to a report's text, after a blank where the text holds some; it then begins with a
// capital letter.
void add(std::string& text, const std::string& sentence) { appendSentence(text, sentence); }

// Where the output's folder was moved during the run (`file` as it was chosen): where the file stands now.
std::string movedSentence(const OutputFile::Result& result, const std::string& file) {
  // A failure because the folder moved says it in its reason.
  if (result.outcome == OutputOutcome::Failed && result.error.problem == FileProblem::FolderMoved) return "";
  if (result.folderGone)
    return "The folder of the file " + quoted(file) + " was moved during the run to where the run cannot tell.";
  if (result.targetNow.empty()) return "";
  return "The folder of the file " + quoted(file) + " was moved during the run; the file now stands at " +
         quoted(result.targetNow) + ".";
}

// What a failure says (for the caller's own lead, such as "could not write the output file "<path>": "):
// "<reason>.", what became of the file under the name (`saysName`: where no whole result stays beside
// it, whether a file stands there, and that the one that stood was removed), every file it left, and
// the inputs.
// (`reasonSaid`: the words before it gave its reason already, which is not given again; nor are those of
// `saidBefore` for the files it left.)
std::string failedReport(const OutputFile::Result& result, const std::string& file, const std::string& inputs,
                         bool saysName, const std::string& chosen, bool reasonSaid = false,
                         const std::vector<FileError>& saidBefore = {});
}  // namespace


namespace {
// What became of the sidecar `path` beside an output, whose own finish gave it the output's kind: why it
// could not take it, and what else its finish met and left. That finish runs only once the output
// (`output`) took its name: the sentence says that it was written, and which sidecar is its own.
// A reason the words before it gave (`saidBefore`) is not given again.
std::string sidecarSentence(const OutputFile::Result& sidecar, const std::string& path, const std::string& output,
                            const std::vector<FileError>& saidBefore) {
  const std::string lead = sidecarRefusedLead(output, path);
  const std::string inputs = inputsReport({}, sidecar.inputs, FileNaming::Path);
  switch (sidecar.outcome) {
    case OutputOutcome::Failed:
      if (std::find(saidBefore.begin(), saidBefore.end(), sidecar.error) != saidBefore.end())
        return joinSentences({lead + ", for the same reason.", failedReport(sidecar, path, inputs, false, path, true)});
      return lead + ": " + failedReport(sidecar, path, inputs, false, path);
    case OutputOutcome::KeptExisting:
      return joinSentences({lead + ".", outcomeReport(sidecar, path, FileNaming::Path)});
    case OutputOutcome::Written:
      break;
  }
  // What the sidecar's own finish left is said of the file it goes with, which was written too.
  return joinSentences({"The file " + quoted(output) + " was written, and its sidecar " + quoted(path) +
                            " took the new file kind.",
                        outcomeReport(sidecar, path, FileNaming::Path)});
}

std::string failedReport(const OutputFile::Result& result, const std::string& file, const std::string& inputs,
                         bool saysName, const std::string& chosen, bool reasonSaid,
                         const std::vector<FileError>& saidBefore) {
  // A folder moved that the run can still see is said as moved, and where it stands now.
  const bool movedThere = result.error.problem == FileProblem::FolderMoved && !result.targetNow.empty();
  std::string text =
      movedThere   ? "its folder " + quoted(result.error.path) + " was moved to " +
                         quoted(result.targetNow.substr(0, result.targetNow.find_last_of('/'))) +
                         " while the run wrote it."
      : reasonSaid ? std::string()
                   : problemReason(result.error) + ".";
  if (!movedThere) add(text, movedSentence(result, chosen));
  // What it says of the file under the name is what stands there at the end; where the whole result
  // stays beside it, or the run cannot tell what stands there, the files it left say it.
  if (saysName && result.resultKeptAt.empty() && !result.exchangeUnknown) {
    text += result.fileStands ? (movedThere ? " The existing file " + quoted(file) + " was kept unchanged."
                                            : std::string(" The existing file was kept unchanged."))
                              : " No file was written under its name.";
    if (result.stoodRemoved)
      text += " The file " + quoted(file) + " that stood under the name was removed during the run.";
  }
  // (Its reason is not given again for the files it left.)
  std::vector<FileError> said = saidBefore;
  said.push_back(result.error);
  add(text, filesLeftSentence(result, file, said));
  add(text, inputs);
  return text;
}
}  // namespace

std::string filesLeftSentence(const OutputFile::Result& result, const std::string& output,
                              const std::vector<FileError>& saidBefore) {
  std::string text;
  if (!result.resultKeptAt.empty()) add(text, resultKeptSentence(result, output));
  if (!result.theirsKeptAt.empty()) add(text, theirsSentence(result, output));
  add(text, leftoversSentence(result.leftovers, saidBefore));
  if (result.sidecarResult) {
    std::vector<FileError> said = saidBefore;
    for (const Leftover& left : result.leftovers)
      if (left.why.problem != FileProblem::None) said.push_back(left.why);
    add(text, sidecarSentence(*result.sidecarResult, result.sidecar, output, said));
  }
  return text;
}

bool sidecarReasonSaidBefore(std::string& words, const FileError& reason) {
  const std::string given = kSidecarKindRefused + (": " + problemReason(reason) + ".");
  const size_t at = words.find(given);
  if (at == std::string::npos) return false;
  words.replace(at, given.size(), kSidecarKindRefused + std::string(", for the same reason."));
  return true;
}

std::string outcomeReport(const OutputFile::Result& result, const std::string& outputPath, FileNaming naming,
                          const std::vector<CutInput>& cuts, const std::vector<FileError>& saidBefore) {
  // A file that is its own input (converted in place) no longer stands under its path where its folder
  // was moved: the move is said, and the file as it stands now; that its path names nothing is not
  // said again as a change of the input.
  const auto movedOwnInput = [&](const OutputFile::InputNote& note) {
    return !result.targetNow.empty() && note.change == InputChange::Replaced &&
           FileItem(note.path).absolutePath() == FileItem(outputPath).absolutePath();
  };
  const bool ownInputMoved = std::any_of(result.inputs.begin(), result.inputs.end(), movedOwnInput);
  std::vector<OutputFile::InputNote> others;
  if (ownInputMoved)
    std::remove_copy_if(result.inputs.begin(), result.inputs.end(), std::back_inserter(others), movedOwnInput);
  const std::vector<OutputFile::InputNote>& notes = ownInputMoved ? others : result.inputs;
  const std::string inputs = inputsReport(cuts, notes, naming);
  // Where its folder was moved during the run, the file is named where it stands now, once the move is
  // said.
  const std::string output = fileNamed(result.targetNow.empty() ? outputPath : result.targetNow, naming);
  if (result.outcome == OutputOutcome::Failed)
    return failedReport(result, output, inputs, true, fileNamed(outputPath, naming), false, saidBefore);
  std::string text;
  if (result.folderGone || !result.targetNow.empty()) text = movedSentence(result, fileNamed(outputPath, naming));
  add(text, inputs);
  if (result.outcome == OutputOutcome::KeptExisting) {
    // The file under the name is itself the input another program changed: it was not replaced, but it is
    // no longer as it was, and is never said unchanged.
    bool ownInputChanged = false;
    for (const OutputFile::InputNote& note : notes)
      ownInputChanged = ownInputChanged || FileItem(note.path).absolutePath() == FileItem(outputPath).absolutePath();
    text += ownInputChanged && result.kept == OutputFile::Kept::Degraded && result.resultKeptAt.empty()
                ? notReplacedSentence(output)
                : keptSentence(result, output);
  }
  if (result.stoodRemoved)
    text += " The file " + quoted(output) +
            " that stood under the name was removed during the run; the result took its name as a new file.";
  if (text.starts_with(' ')) text.erase(0, 1);
  add(text, filesLeftSentence(result, output, saidBefore));
  if (result.nameUnflushed.problem != FileProblem::None)
    add(text, nameUnflushedSentence(output, result.nameUnflushed, result.nameUnflushedFileSystem,
                                    result.nameUnflushedOverFile));
  return text;
}


std::string finishText(const std::string& outputPath, const OutputFile::Result& result, FileNaming naming,
                       const std::vector<CutInput>& cuts, const std::vector<FileError>& saidBefore) {
  // An exchange whose looks were refused most likely put the result in place: the words say they cannot
  // make sure, not that nothing was written.
  if (result.outcome == OutputOutcome::Failed)
    return (result.exchangeUnknown ? "could not make sure the output file " + quoted(outputPath) + " was written: "
                                   : "could not write the output file " + quoted(outputPath) + ": ") +
           outcomeReport(result, outputPath, FileNaming::Path, cuts, saidBefore);
  return outcomeReport(result, outputPath, naming, cuts, saidBefore);
}


namespace {

// "Two of the set's 5 files were written before the run stopped" (without its full stop).
std::string writtenBeforeStop(int64_t written, int64_t total) {
  return countAtSentenceStart(written) + " of the set's " + std::to_string(total) +
         (written == 1 ? " files was" : " files were") + " written before the run stopped";
}

const char* const kPartlyOld = " (where an earlier run left files of those names, the set there is now partly old).";

// "The other one was not written" or "The other <n> were not written", with what it means for an
// earlier set; nothing where none is left.
std::string othersNotWritten(int64_t rest) {
  if (rest <= 0) return "";
  return (rest == 1 ? std::string("The other one was not written") : "The other " + std::to_string(rest) +
                                                                        " were not written") +
         kPartlyOld;
}
}  // namespace

std::string setStoppedSentence(int64_t written, int64_t total, int64_t unsure, bool saidAbove,
                               const std::vector<std::string>& unsureFiles) {
  const std::string changed = "from an input that changed while the run read it.";
  if (unsure > 0 && !saidAbove) return setStoppedUnsureSentence(written, total, unsureFiles, 0);
  if (unsure > 0) {
    // A batch that took its names, though its folder's flush failed: its files stand in the folder now,
    // over the earlier set's or new, and the message before says what a restart may show of them.
    const int64_t rest = total - written - unsure;
    const std::string named = (unsure == 1 ? " took its name" : " took their names") +
                              std::string(" but may be lost after a restart, as said above");
    std::string text;
    if (total == 1)
      text = "The set's one file was not written for sure before the run stopped: it" + named;
    else if (written <= 0)
      text = "None of the set's " + std::to_string(total) + " files was written for sure before the run stopped: " +
             (rest == 0 ? "all " : "") + std::to_string(unsure) + named;
    else
      text = writtenBeforeStop(written, total) + ", and " + std::to_string(unsure) + " more" + named;
    if (rest <= 0) return text + ".";
    return text + (rest == 1 ? "; the other one was not written" : "; the other " + std::to_string(rest) + " were not written") +
           kPartlyOld;
  }
  if (written >= total)
    return total == 1 ? "The set's one file was written, " + changed
                      : "All " + std::to_string(total) + " of the set's files were written, " + changed;
  // Where none was written and no batch took its names, an earlier set in the folder is as it was.
  if (written <= 0)
    return total == 1 ? "The set's one file was not written before the run stopped."
                      : "None of the set's " + std::to_string(total) + " files was written before the run stopped.";
  const int64_t rest = total - written;
  return writtenBeforeStop(written, total) + "; " +
         (rest == 1 ? "the other one was" : "the other " + std::to_string(rest) + " were") + " not" + kPartlyOld;
}

std::string setStoppedUnsureSentence(int64_t written, int64_t total, const std::vector<std::string>& tookTheirNames,
                                     int64_t inPlace, bool inPlaceNamedAbove) {
  const int64_t unsure = int64_t(tookTheirNames.size()) + inPlace;
  if (unsure == 0) return setStoppedSentence(written, total);
  const auto named = [](const std::vector<std::string>& paths) {
    std::vector<std::string> quotedPaths;
    for (const std::string& path : paths) quotedPaths.push_back(quoted(path));
    return listText(quotedPaths);
  };
  std::vector<std::string> sentences;
  if (written <= 0)
    sentences.push_back(total == 1 ? std::string("The set's one file was not written for sure before the run stopped.")
                                   : "None of the set's " + std::to_string(total) +
                                         " files was written for sure before the run stopped.");
  else
    sentences.push_back(writtenBeforeStop(written, total) + ".");
  // Named, so that a user knows which files are new, and which may not be whole.
  if (tookTheirNames.size() == 1)
    sentences.push_back("The file " + named(tookTheirNames) +
                        " had taken its name when the run stopped, but is not sure to be on the disk.");
  else if (!tookTheirNames.empty())
    sentences.push_back("The files " + named(tookTheirNames) +
                        " had taken their names when the run stopped, but are not sure to be on the disk.");
  // Those being written over in place are counted here, and named by what their temporary files hold.
  const std::string where = inPlaceNamedAbove ? "above" : "below";
  if (inPlace > 0)
    sentences.push_back(countAtSentenceStart(inPlace) +
                        (written > 0 || !tookTheirNames.empty() ? " more" : "") +
                        (inPlace == 1 ? " was being written over the earlier file of its name in place when the "
                                        "run stopped: it is named " + where +
                                            ", with the temporary file that holds its whole result."
                                      : " were being written over the earlier files of their names in place when "
                                        "the run stopped: each is named " + where +
                                            ", with the temporary file that holds its whole result."));
  sentences.push_back(othersNotWritten(total - written - unsure));
  return joinSentences(sentences);
}

std::string setFolderSentence(const std::string& folder) {
  return "The run was writing a set of files in the folder " + quoted(folder) + ".";
}

std::string setEndedSentence(int64_t written, int64_t total, int64_t degradedWritten) {
  std::string text = written >= total ? (total == 1 ? std::string("The set's one file was written before the run stopped.")
                                                    : "All " + std::to_string(total) +
                                                          " of the set's files were written before the run stopped.")
                                      : setStoppedSentence(written, total);
  if (degradedWritten > 0)
    appendSentence(text, (degradedWritten == 1 ? std::string("One of the files written was made from an input that "
                                                             "ended early, and lacks what that input did not hold.")
                                               : countAtSentenceStart(degradedWritten) +
                                                     " of the files written were made from an input that ended "
                                                     "early, and lack what that input did not hold."));
  return text;
}


namespace {
// What a restart may show of `count` files whose names may not have reached the disk, `stood` of them
// over files that stood under their names: "<whose> may not have reached the disk: <folder> could not
// be flushed (<reason>), so after a restart ...". The file system is named only where its flush was
// tried, and a file that stood before only where one did. Their bytes reached the disk before they
// took their names (a set's with their temporary names, by its batch's flush of the whole file
// system), so a file missing after a restart may be found whole under its temporary name: under a
// swap name too, for a file that was to replace one.
std::string namesMayBeLost(const std::string& whose, size_t count, size_t stood, const std::string& folder,
                           const FileError& error, bool throughFileSystem,
                           const std::string& fileSystem = "its file system") {
  const bool one = count == 1;
  const std::string unflushed = throughFileSystem ? "neither " + folder + " nor " + fileSystem + " could be flushed"
                                                  : folder + " could not be flushed";
  const std::string reason = one ? problemReason(error) : severalFiles(problemReason(error));
  std::string text = whose + " may not have reached the disk: " + unflushed + " (" + reason +
                     "), so after a restart " + (one ? "the file" : "they") + " may be missing";
  if (stood == count)
    text += one ? ", or the file that stood there before may stand there again"
                : ", or the files that stood there before may stand there again";
  else if (stood > 0)
    text += ", or, where a file stood under a name before, that file may stand there again";
  const std::string named = std::string(", named \".wendrake-\"") + (stood > 0 ? " or \".wendrake-swap-\"" : "") +
                            " and six letters, may then hold ";
  text += one ? "; a temporary file beside it" + named + "it whole."
              : "; temporary files beside them" + named + "them whole, each under a name of its own.";
  return text;
}
}  // namespace

std::string nameUnflushedSentence(const std::string& file, const FileError& error, bool throughFileSystem,
                                  bool overFile) {
  return namesMayBeLost("The name of the file " + quoted(file), 1, overFile ? 1 : 0, "its folder", error,
                        throughFileSystem);
}

std::string namesUnflushedSentence(const std::vector<std::string>& paths, const FileError& error,
                                   bool throughFileSystem) {
  if (paths.size() == 1) return nameUnflushedSentence(paths.front(), error, throughFileSystem, true);
  std::vector<std::string> named;
  const FileItem first = FileItem(paths.front()).parent();
  bool oneFolder = true;
  // Folders of one device lie on one file system, named once.
  bool oneFileSystem = true;
  for (const std::string& path : paths) {
    named.push_back(quoted(path));
    const FileItem folder = FileItem(path).parent();
    oneFolder = oneFolder && folder.absolutePath() == first.absolutePath();
    oneFileSystem = oneFileSystem && (!throughFileSystem || folder.isOnFileSystemOf(first));
  }
  return namesMayBeLost("The names of the files " + listText(named), paths.size(), paths.size(),
                        oneFolder ? "their folder" : "their folders", error, throughFileSystem,
                        oneFolder ? "its file system" : oneFileSystem ? "their file system" : "their file systems");
}


namespace {
// The files a sentence speaks of, by their paths: "the output file "a"", "the set's files "a" and
// "b"", "the set's next 12 files, "a" to "b"".
std::string filesText(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return "the output file " + quoted(paths.front());
  if (paths.size() == 2) return "the set's files " + quoted(paths.front()) + " and " + quoted(paths.back());
  return "the set's next " + std::to_string(paths.size()) + " files, " + quoted(paths.front()) + " to " +
         quoted(paths.back());
}
}  // namespace

std::string batchNotWrittenMessage(const std::vector<std::string>& paths, size_t stood, const FileError& error) {
  const bool one = paths.size() == 1;
  std::string text = "could not write " + filesText(paths) + ": the flush that was to carry " +
                     (one ? "it" : "them") + " to the disk failed (" +
                     (one ? problemReason(error) : severalFiles(problemReason(error))) + "), so " +
                     (one ? "it is" : "none of them is") + " sure to be on it.";
  if (one) return text + (stood > 0 ? " The existing file was kept unchanged." : " No file was written under its name.");
  text += " None of them was written";
  if (stood == 0) return text + ".";
  return text + (stood == paths.size() ? ": the files under their names were kept unchanged."
                                       : "; the files that stood under their names were kept unchanged.");
}

std::string namesUnflushedMessage(const std::vector<std::string>& paths, size_t stood, const std::string& folder,
                                  const FileError& error, bool throughFileSystem) {
  const bool one = paths.size() == 1;
  return namesMayBeLost(std::string(one ? "The name of " : "The names of ") + filesText(paths) +
                            (paths.size() > 2 ? "," : ""),
                        paths.size(), stood, "the folder " + quoted(folder), error, throughFileSystem) +
         (one ? " It is" : " They are") + " not counted as written.";
}


}  // namespace wendrake
