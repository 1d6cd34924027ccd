// Opening a file for reading at the system level, for the file layer's own readers, and why a path
// cannot serve as an input, an output or a folder to list.
#pragma once

#include <cstdint>
#include <string>

namespace wendrake {

// Why a path cannot be used as asked; None when it can.
enum class FileProblem {
  None,
  Missing,       // nothing of that name (for an output: its folder is missing)
  DanglingLink,  // a link to nothing
  Folder,        // a folder where a file is wanted
  NotAFolder,    // a file where a folder is wanted
  NotAFile,      // a named pipe, device or socket: never opened, since reading one can wait for ever
  NoPermission,  // permission denied
  ReadOnlyFile,  // an existing file the user may not write, which an output would replace
  ReadOnlyDisk,  // a read-only file system
  LinkLoop,      // a loop of links
  PathNotFolder, // a part of the folder path is a file
  NameTooLong,   // a name longer than the file system allows
  DiskFull,
  QuotaExceeded,
  IOError,
  Other,         // any other refusal of the system (its own words kept in FileError::error)
};

// A problem with the system's error number it came from (0 where it came from no call).
struct FileError {
  FileProblem problem = FileProblem::None;
  int error = 0;
};

// The problem of an errno value from opening, creating, writing or listing.
FileProblem problemOfErrno(int error);
inline FileError fileErrorOf(int error) { return {problemOfErrno(error), error}; }

// A descriptor open for reading and the file's length; -1 when the path cannot be opened or names
// anything but a regular file (a link counts as what it names). A pipe or device is recognised
// without waiting for a writer. `problem`, where given, says why it was refused.
// The type of the file is looked at before it is opened, so a device is never opened at all.
int openReadableFile(const std::string& path, int64_t& length, FileProblem* problem = nullptr);

// Why `path` cannot be read as an input file, without opening anything that could block.
FileProblem readableFileProblem(const std::string& path);

}  // namespace wendrake
