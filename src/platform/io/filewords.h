// The words in which a file problem, and the files an output leaves beside its name, are said: the
// reasons the messages give, the lists they join, and the sentences that name each left file with
// what it holds. They live beside the output files, so that what an output leaves is said wherever a
// run ends: in the engine's own message, or, where an exception ended the run, in the application's.
#pragma once

#include <string>
#include <vector>

#include "platform/io/outputfile.h"
#include "platform/io/readablefile.h"

namespace wendrake {

// The reason of a file problem as the messages give it ("permission denied"); for a refusal the
// system words itself (`error`, an errno value), its own words.
std::string problemReason(FileProblem problem, int error = 0);
// The same, naming the folder where the problem is its folder's.
std::string problemReason(const FileError& e);
// The parts of a report's list: "a", "a and b", "a, b and c".
std::string listText(const std::vector<std::string>& parts);
// Sentences joined into one text as they come, each begun as a sentence: one that follows another
// begins with a capital letter. Empty ones are passed over.
std::string joinSentences(const std::vector<std::string>& sentences);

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
std::string leftoversSentence(const std::vector<OutputFile::Leftover>& left);

// "The result had taken its name "<file>" before the run stopped." for a result an exception stopped
// after it took its name (and what a restart may show where its folder was not flushed yet).
std::string placedSentence(const OutputFile::Unsaid::Placed& placed);
// The same of several, a file named once: those whose names reached the disk in one sentence ("The
// results had taken their names "a" and "b" before the run stopped."), each other in its own.
std::string placedSentences(const std::vector<OutputFile::Unsaid::Placed>& placed);
// What the run left that no message said yet (see OutputFile::takeUnsaid), in words; empty for none.
std::string unsaidWords(const OutputFile::Unsaid& unsaid);
// The same, taking it: said once, by whoever ends the run's text with it.
std::string takeUnsaidWords();

}  // namespace wendrake
