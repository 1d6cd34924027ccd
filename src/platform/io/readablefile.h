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
  NoPermission,  // permission denied, or a read-only file system
  Other,         // any other refusal of the system
};

// The problem of an errno value from opening, creating or listing.
FileProblem problemOfErrno(int error);

// A descriptor open for reading and the file's length; -1 when the path cannot be opened or names
// anything but a regular file (a link counts as what it names). A pipe or device is recognised
// without waiting for a writer. `problem`, where given, says why it was refused.
int openReadableFile(const std::string& path, int64_t& length, FileProblem* problem = nullptr);

// Why `path` cannot be read as an input file, without opening anything that could block.
FileProblem readableFileProblem(const std::string& path);

}  // namespace wendrake
