// Every sentence the system says about files, in one place: the reasons the messages give and the
// lists they join; what a finished output met and left (its Result's words, each file it left with
// what it holds, its sidecar's own finish); how far a set came; what a name that may not have reached
// the disk may show after a restart; and the words an exception ends a run with. They live beside the
// output files, so that what an output leaves is said wherever a run ends: in the engine's own
// message, or, where an exception ended the run, in the application's. Sentences joined into one text
// begin with a capital letter, and no file is said twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/fileitem.h"
#include "platform/io/outputfile.h"
#include "platform/io/readablefile.h"

namespace wendrake {

// The reason of a file problem as the messages give it ("permission denied"); for a refusal the
// system words itself (`error`, an errno value), its own words.
std::string problemReason(FileProblem problem, int error = 0);
// The same, naming the folder where the problem is its folder's.
std::string problemReason(const FileError& e);
// A count as it begins a sentence: in words up to ten ("One"), in digits above.
std::string countAtSentenceStart(int64_t n);
// A reason said of several files, one subject in one form: "their disk is read-only".
std::string severalFiles(std::string reason);
// The parts of a report's list: "a", "a and b", "a, b and c".
std::string listText(const std::vector<std::string>& parts);
// Sentences joined into one text as they come, each begun as a sentence: one that follows another
// begins with a capital letter. Empty ones are passed over.
std::string joinSentences(const std::vector<std::string>& sentences);
// Adds a sentence to a text so: after a blank and with its first letter raised where the text holds some.
void appendSentence(std::string& text, const std::string& sentence);

// What a file the copy in place lengthened for room, and left so, holds.
inline constexpr const char* kLengthenedFile =
    "the copy had lengthened it with zeros to make room for the result and could not cut it back, so it holds its "
    "old bytes followed by zeros";

// The sentences that name the files an output left beside the name, as `leftovers` of its Result say:
// "The temporary file "<path>" could not be removed (<reason>) and can be deleted: it holds <what>."
// Files of one reason that hold alike are named in one sentence for that reason, each by its path:
// "The temporary files "a", "b" and "c" could not be removed (<their reason>) and can be deleted: they
// hold the whole results for "x", "y" and "z", in that order, none of which was put in place." A file
// the run kept on purpose (the only whole result of a copy in place that did not end, what an exchange
// brought out before the run could look at it) is said with what the file under the name then holds.
// Empty for none.
// Where the same box said a reason before (`saidBefore`: a failure's), the files of that reason are said
// to have stayed "for the same reason", and a folder that failure said was moved is not said again.
std::string leftoversSentence(const std::vector<OutputFile::Leftover>& left,
                              const std::vector<FileError>& saidBefore = {});

// What an exception that ended a run is said as where the system refused memory.
inline constexpr const char* kNotEnoughMemory = "there was not enough memory";
// What leads the words an exception's message could not show (memory refused again), where the next
// message says them.
inline constexpr const char* kHeldBackSentence =
    "An unexpected error stopped an earlier operation, and its message could not be shown then; here is what it had "
    "to say.";
// What leads the words of a further earlier operation's exception, after those of another.
inline constexpr const char* kHeldBackAgainSentence =
    "An unexpected error stopped another earlier operation too, and its message could not be shown either; here is "
    "what it had to say.";
// "An unexpected error stopped this operation: <what>." followed by what the run left that no message said
// yet (`left`, in words).
std::string stoppedByErrorMessage(const std::string& what, const std::string& left = {});
// "The result had taken its name "<file>" before the run stopped." for a result an exception stopped
// after it took its name (and what a restart may show where its folder was not flushed yet).
std::string placedSentence(const PlacedFile& placed);
// The same of several, a file named once: those whose names reached the disk in one sentence ("The
// results had taken their names "a" and "b" before the run stopped."), each other in its own.
std::string placedSentences(const std::vector<PlacedFile>& placed);

// How a text names the files it speaks of, chosen by where the text goes. A message box gives each
// file's whole path: two files of one name in two folders stay apart, and the user finds the one
// meant. A page's one-line status text gives the name alone, which fits its line.
enum class FileNaming { Path, Name };
// The file at `path` as a text of `naming` names it.
std::string fileNamed(const std::string& path, FileNaming naming);
inline std::string fileNamed(const FileItem& file, FileNaming naming) { return fileNamed(file.absolutePath(), naming); }

// An input that ended before the run had read all it needed: the input and what it lacked, in the
// engine's own words ("3 of its 8 roof images"). An input that lacks data without ending early (a
// map data file with fewer tile lines than its head names) degrades a result alike.
struct CutInput {
  CutInput(const FileItem& input, std::string what, bool ended = true)
      : path(input.absolutePath()), missing(std::move(what)), endedEarly(ended) {}
  // The input's whole path: two inputs of one name from two folders are two inputs.
  std::string path;
  std::string missing;
  bool endedEarly = true;  // false: "input file "<path>" lacks <missing>."
};

// How far a set came where its run stopped: "<written> of the set's <total> files were written before
// the run stopped; the other <n> were not (...)." Where all were written (the run stopped at its last
// file, whose input had changed), it says that all were, from an input that changed; where none was,
// that none was. `unsure`: the files of the last batch, which took their names but whose folder could
// not be flushed, so that they stand in the folder now and may be lost after a restart.
// `saidAbove` false: no message said so of them (an exception stopped the run after they took their
// places, or while one was written over in place, before their folder was flushed), so the sentence
// says that they are not sure to be on the disk, and names them (`unsureFiles`, their paths).
std::string setStoppedSentence(int64_t written, int64_t total, int64_t unsure = 0, bool saidAbove = true,
                               const std::vector<std::string>& unsureFiles = {});
// How far a set came where an exception stopped it in a batch whose files had taken their names, or were
// being written over the old files in place, before their folder was flushed: the files written, then
// those that took their names, named, as not sure to be on the disk (`tookTheirNames`), then the others.
// Those written over in place (`inPlace` of them) are only counted apart: what their temporary files
// hold names them.
// (`inPlaceNamedAbove`: the words before this sentence name them, not those after it.)
std::string setStoppedUnsureSentence(int64_t written, int64_t total, const std::vector<std::string>& tookTheirNames,
                                     int64_t inPlace, bool inPlaceNamedAbove = false);
// "All <total> of the set's files were written before the run stopped." for a set that ended before an
// exception ended its run (where fewer were written, how many), and how many of those written were made
// from an input that ended early.
std::string setEndedSentence(int64_t written, int64_t total, int64_t degradedWritten);
// "The run was writing a set of files in the folder "<folder>"." before a set's count where nothing else
// names the set.
std::string setFolderSentence(const std::string& folder);

// The sentences of a report on a cut input, each file named as the text that holds them names it (see
// FileNaming): "input file "<input>" ends early: <missing>.", "input file "<input>" lacks <missing>."
// and, where an existing output was kept, " The existing file "<output>" was kept unchanged."
std::string endedEarlySentence(const std::string& input, const std::string& missing);
std::string lacksSentence(const std::string& input, const std::string& missing);
std::string keptExistingSentence(const std::string& output);
// " The file "<output>" was not replaced: it stays as that program left it." where the file under the
// output's name is the input another program changed while the run read it.
std::string notReplacedSentence(const std::string& output);
// What an input lacks whose stream found it ending before its length while the run read it.
inline constexpr const char* kCutWhileRead = "it was cut short while it was read";
// "input file "<input>" changed while it was read: <what changed>." for an input another program
// changed meanwhile: its bytes, its time, the file under its name, or only its permissions or
// attributes (each taken as a change all the same).
std::string changedWhileReadSentence(const std::string& input, InputChange change);
// What became of a finished output, in words: the one place where a finish is said. For a failure,
// "<reason>." and what became of the file of its name (for the caller's own lead, such as
// "could not write the output file "<path>": "); otherwise the sentences on the inputs that ended
// early or changed (the engine's own `cuts` first), why a file under the name was kept, and what else
// the finish met (the file that stood removed meanwhile, a temporary file left behind, a sidecar
// that kept an older kind). Empty for a whole result put in place without a note; never begins with a
// blank. The inputs and the file under the output's name are named as `naming` says; a temporary
// file or a sidecar, which the user must find, always by its path.
// A reason the words before it in the same box gave (`saidBefore`) is not given again for what it left.
std::string outcomeReport(const OutputFile::Result& result, const std::string& outputPath, FileNaming naming,
                          const std::vector<CutInput>& cuts = {}, const std::vector<FileError>& saidBefore = {});
// What a finish of the output `outputPath` says: for a failure, "could not write the output file
// "<path>": " and its outcomeReport, every file by its path; otherwise the outcomeReport, naming the
// files as `naming` says.
std::string finishText(const std::string& outputPath, const OutputFile::Result& result, FileNaming naming,
                       const std::vector<CutInput>& cuts = {}, const std::vector<FileError>& saidBefore = {});
// The one place that says every file an output left beside its name, each by its path with what it
// holds (see Result::filesLeft): the whole result kept beside the file where the copy in place did not
// end whole (with what the file then holds), the file another program put under the name, or the one
// that stood there, where it stays beside it (and what stands under the name), the temporary files
// that could not be removed, and the sidecar's own finish (why it could not take the kind, and what it
// left). `output` names the file under the name as the report does. Every sentence that ends an output
// builds on it; empty where the output left nothing and its sidecar took the kind.
std::string filesLeftSentence(const OutputFile::Result& result, const std::string& output,
                              const std::vector<FileError>& saidBefore = {});
// Where `words` say a sidecar could not take the new file kind for `reason`, which words put before them
// give now, they say "for the same reason" instead. Whether they did.
bool sidecarReasonSaidBefore(std::string& words, const FileError& reason);
// "The name of the file "<file>" may not have reached the disk: ..., so after a restart the file may
// be missing, ..." for a result whose folder could not be flushed after it took its name (`error` says
// why; `throughFileSystem`: the flush of its whole file system, tried instead, failed), where a file
// stood under the name before (`overFile`) or none did.
std::string nameUnflushedSentence(const std::string& file, const FileError& error, bool throughFileSystem,
                                  bool overFile);
// The same for several files (`paths`), each of which took its name in place of a file that stood
// there and whose folder's flush then failed alike (`error`, `throughFileSystem`): "The names of the
// files "a", "b" and "c" may not have reached the disk: their folder could not be flushed (<reason>),
// so after a restart they may be missing, or the files that stood there before may stand there
// again; ..." ("their folders" where they lie in several). Where the flush of the file system failed
// too, "neither their folder nor its file system", or for several folders "nor their file system",
// "nor their file systems" where they lie on several (or one of them could not be looked at); for
// one file, nameUnflushedSentence.
std::string namesUnflushedSentence(const std::vector<std::string>& paths, const FileError& error,
                                   bool throughFileSystem);
// "could not write the set's next <n> files, "<first>" to "<last>": the flush that was to carry them
// to the disk failed (<reason>) ..." for a batch of a set (`paths`, `stood` of them over earlier files)
// whose flush failed: none of it was written.
std::string batchNotWrittenMessage(const std::vector<std::string>& paths, size_t stood, const FileError& error);
// "The names of the set's next <n> files, ... may not have reached the disk: ..." for the files of a
// batch (`paths`, `stood` of them over files that stood under their names) that took their names in
// `folder`, which could not be flushed afterwards (`throughFileSystem`: nor its whole file system,
// tried instead): they are not counted as written.
std::string namesUnflushedMessage(const std::vector<std::string>& paths, size_t stood, const std::string& folder,
                                  const FileError& error, bool throughFileSystem);


}  // namespace wendrake
