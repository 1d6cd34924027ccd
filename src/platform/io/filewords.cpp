#include "platform/io/filewords.h"

#include <cctype>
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

std::string problemReason(const FileError& e) {
  // A problem of the folder names it: the file's own permissions may well allow writing.
  if (e.problem == FileProblem::FolderMoved && !e.path.empty())
    return "its folder " + quoted(e.path) + " was moved or removed while the run wrote it";
  if (e.problem == FileProblem::FolderNotWritable && !e.path.empty())
    return "its folder " + quoted(e.path) + " may not be written: permission denied";
  return problemReason(e.problem, e.error);
}

std::string listText(const std::vector<std::string>& parts) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text;
}

std::string joinSentences(const std::vector<std::string>& sentences) {
  std::string text;
  for (std::string sentence : sentences) {
    if (sentence.empty()) continue;
    if (!text.empty()) {
      sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
      text += ' ';
    }
    text += sentence;
  }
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
    case Holds::UnflushedResult:
      return "holds the result for " + quoted(of) +
             ", which was not put in place: it was written to it, but the disk refused its flush, so it may not hold "
             "it whole";
    case Holds::Unfinished:
      return "holds an unfinished result for " + quoted(of);
    case Holds::CopyOfResult:
      return "holds a copy of the result written to " + quoted(of);
    case Holds::OldFile:
      return "holds the file that stood under the name " + quoted(of) + " before";
    case Holds::ResultOverPart:
    case Holds::ResultOverLengthened:
      return "holds the whole result for " + quoted(of);
    case Holds::TakenFromName:
      return "holds what came out from under the name " + quoted(of);
    case Holds::SecondName:
      break;
  }
  return "is a second name of " + quoted(of);
}

// The same for several left files, one for each of the files `ofs`, in their order.
std::string holdText(Holds holds, const std::vector<std::string>& ofs) {
  std::vector<std::string> named;
  for (const std::string& of : ofs) named.push_back(quoted(of));
  const std::string files = listText(named);
  switch (holds) {
    case Holds::Result:
      return "hold the whole results for " + files + ", in that order, none of which was put in place";
    case Holds::UnflushedResult:
      return "hold the results for " + files +
             ", in that order, none of which was put in place: they were written to them, but the disk refused their "
             "flush, so they may not hold them whole";
    case Holds::Unfinished:
      return "hold unfinished results for " + files + ", in that order";
    case Holds::CopyOfResult:
      return "hold copies of the results written to " + files + ", in that order";
    case Holds::OldFile:
      return "hold the files that stood under the names " + files + " before, in that order";
    case Holds::ResultOverPart:
    case Holds::ResultOverLengthened:
      return "hold the whole results for " + files + ", in that order";
    case Holds::TakenFromName:
      return "hold what came out from under the names " + files + ", in that order";
    case Holds::SecondName:
      break;
  }
  return "are second names of " + files + ", in that order";
}

// A reason said of several files: "their disk is read-only".
std::string ofSeveral(std::string reason) {
  if (reason.starts_with("its ")) reason.replace(0, 3, "their");
  return reason;
}

// A left file's path, and where its folder went where the run cannot tell: a folder moved during the
// run is named where it stands now, but one moved out of the run's sight (removed, or moved where no
// path reaches) only by the path it had.
std::string pathsNamed(const std::vector<std::string>& paths, const Leftover& first) {
  const bool one = paths.size() == 1;
  std::string text = listText(paths);
  if (!first.startedIn.empty())
    text += std::string(one ? " (its" : " (their") + " folder, " + quoted(first.startedIn) +
            " when the run began, was moved during the run to where the run cannot tell)";
  return text;
}

// A file the run kept on purpose when it stopped before it could remove it or hand it over: it holds
// what the file under the name now lacks, or what came out from under it.
std::string keptOnPurpose(const Leftover& left) {
  const std::string file = quoted(left.of), path = pathsNamed({quoted(left.path)}, left);
  switch (left.holds) {
    case Holds::ResultOverPart:
      return "The run stopped while it wrote the result over the file " + file +
             " in place, so the file may hold it only in part; the whole result is in " + path + ".";
    case Holds::ResultOverLengthened:
      return "Nothing of the result was written over the file " + file + " in place, but " + kLengthenedFile +
             "; the whole result is in " + path + ".";
    case Holds::TakenFromName:
      return "The result took the place of the file " + file +
             " in one exchange, and the run stopped before it could look at what came out from under the name: that "
             "is in " + path +
             ", the file that stood there before or one another program saved there at that very moment; keep the "
             "one you want under the name and delete the other.";
    default:
      return "The temporary file " + path + " " + holdsText(left.holds, left.of) + ".";
  }
}
}  // namespace

std::string leftoversSentence(const std::vector<OutputFile::Leftover>& left) {
  // A second name is said after the file it names, which may be left too.
  std::vector<const Leftover*> order;
  for (const bool second : {false, true})
    for (const auto& file : left)
      if ((file.holds == Holds::SecondName) == second) order.push_back(&file);
  std::vector<bool> said(order.size(), false);
  std::vector<std::string> sentences;
  for (size_t i = 0; i < order.size(); ++i) {
    if (said[i]) continue;
    const Leftover& first = *order[i];
    if (first.why.problem == FileProblem::None) {
      said[i] = true;
      sentences.push_back(keptOnPurpose(first));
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
    const std::string reason = problemReason(first.why);
    sentences.push_back((one ? "The temporary file " : "The temporary files ") + pathsNamed(paths, first) +
                        " could not be removed (" + (one ? reason : ofSeveral(reason)) + ") and can be deleted: " +
                        (one     ? "it " + holdsText(first.holds, ofs.front())
                         : oneOf ? "each " + holdsText(first.holds, ofs.front())
                                 : "they " + holdText(first.holds, ofs)) +
                        ".");
  }
  return joinSentences(sentences);
}

std::string placedSentence(const OutputFile::Unsaid::Placed& placed) {
  std::string sentence = "The result had taken its name " + quoted(placed.target) + " before the run stopped";
  if (!placed.nameFlushed) {
    sentence += ", which was before its folder was flushed: after a restart the file may be missing";
    if (placed.overFile) sentence += ", or the file that stood there before may stand there again";
  }
  return sentence + ".";
}

std::string placedSentences(const std::vector<OutputFile::Unsaid::Placed>& placed) {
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

std::string unsaidWords(const OutputFile::Unsaid& unsaid) {
  std::vector<std::string> sentences;
  sentences.push_back(placedSentences(unsaid.placed));
  sentences.insert(sentences.end(), unsaid.sentences.begin(), unsaid.sentences.end());
  sentences.push_back(leftoversSentence(unsaid.left));
  return joinSentences(sentences);
}

std::string takeUnsaidWords() { return unsaidWords(OutputFile::takeUnsaid()); }

}  // namespace wendrake
