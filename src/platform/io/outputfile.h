// One output file of a run, from its creation to its place under the chosen name.
//
// It is written to a temporary file beside its target and put in place by one of two calls:
// replace() (a new file, or one that takes an existing file's place) or neverReplace() (only where
// no file stands under the name, kept so by the kernel). Left unfinished, it is given up and the
// temporary file goes. It knows the inputs its result is made from: where one of them ended before
// the length it had when it was opened (another program cut it short while the run read it),
// replace() acts as neverReplace(), so a degraded result never takes the place of a file.
//
//   FileError why;
//   auto out = OutputFile::create(path, "BGMp", "CCMv", &why);   // nullptr: why says so
//   out->addInput(*in);
//   ... write through the stream ...
//   OutputFile::Result r = out->replace();                       // r.outcome, r.error
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"
#include "platform/io/readablefile.h"

namespace wendrake {

enum class OutputOutcome {
  Written,       // the result is in place under the name
  KeptExisting,  // a file stood under the name (or appeared there during the run) and stays as it was
  Failed,        // nothing was put in place; an existing file stays as it was
};

class OutputFile : public BinaryStream {
 public:
  struct Result {
    OutputOutcome outcome = OutputOutcome::Failed;
    FileError error;                     // why it failed
    std::vector<std::string> endedEarly;  // the paths of the inputs that ended early, in their order
  };

  // Refuses (nullptr, with `error` where given) a name that is a folder, a pipe or device, a link
  // to nothing, an existing file the user may not write, a name longer than the file system allows,
  // and a folder in which no file can be created. A name that is a link writes the file the link
  // names (through a temporary file beside that file); the link stays. Where both codes are empty
  // a file that is replaced hands on its own Mac type and creator.
  static std::unique_ptr<OutputFile> create(const std::string& path, const std::string& macType,
                                            const std::string& macCreator, FileError* error = nullptr);
  ~OutputFile() override;

  // The file the output goes to (the file a link names, for a link).
  const std::string& targetPath() const { return target_; }
  // Whether a file stood under the name when the output was created.
  bool fileStood() const { return stood_; }
  // An input the result is made from; it may be closed before the finish.
  void addInput(const BinaryStream& input);

  // Puts the result in place, replacing a file of the name; where an input ended early, as
  // neverReplace(). A file that is replaced reaches the disk before the rename, the rename before
  // this returns, and the replacement takes the old file's permissions.
  Result replace();
  // Puts the result in place only where no file stood under the name when the output was created,
  // by a rename that cannot replace a file that appeared there since.
  Result neverReplace();
  // Gives the output up: the temporary file goes, nothing changes under the name.
  void giveUp();
  void close() override { giveUp(); }

 private:
  OutputFile(int fd, std::string tempPath, std::string target);
  Result finish(bool mayReplace);
  Result putInPlace(bool mayReplace);
  Result failed(int error);

  struct Input {
    std::string path;
    std::shared_ptr<BinaryStream::EndState> end;
  };
  std::string temp_;
  std::string target_;
  std::string macType_;
  std::string macCreator_;
  bool stood_ = false;
  unsigned mode_ = 0;  // the permissions of the file that stood
  std::vector<Input> inputs_;
};

}  // namespace wendrake
