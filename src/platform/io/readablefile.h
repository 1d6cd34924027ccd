// Opening a file for reading at the system level, for the file layer's own readers, and why a path
// cannot serve as an input, an output or a folder to list.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

struct stat;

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
  Immutable,     // an existing file marked immutable (chattr +i): nobody may change or replace it
  AppendOnly,    // an existing file marked append-only (chattr +a): it may only grow, never be replaced
  ReadOnlyDisk,  // a read-only file system
  LinkLoop,      // a loop of links
  PathNotFolder, // a part of the folder path is a file
  NameTooLong,   // a name longer than the file system allows
  FolderMoved,   // the folder of an output was moved or removed while the output was written
  FolderNotWritable,  // the folder of an output may not be written (no file can be created in it)
  FolderImmutable,    // the folder is marked immutable: no name in it may be made, removed or renamed
  FolderAppendOnly,   // the folder is marked append-only: names may be made in it, never removed or renamed
  NoFreeName,    // every temporary name drawn beside an output was taken
  DiskFull,
  QuotaExceeded,
  IOError,
  Other,         // any other refusal of the system (its own words kept in FileError::error)
};

// A problem with the system's error number it came from (0 where it came from no call).
struct FileError {
  FileError() = default;
  FileError(FileProblem p, int e = 0, std::string where = {}) : problem(p), error(e), path(std::move(where)) {}
  FileProblem problem = FileProblem::None;
  int error = 0;
  // Where the problem is not the file's own: the folder that may not be written, or that moved.
  std::string path;
  bool operator==(const FileError&) const = default;
};

// The problem of an errno value from opening, creating, writing or listing.
FileProblem problemOfErrno(int error);
inline FileError fileErrorOf(int error) { return {problemOfErrno(error), error}; }

// What tells a file apart from another one, or from itself rewritten: which file it is (device and
// inode) and what `fstat` says of its length and of when its bytes and its attributes last changed.
// Any change of these while a run reads the file means another program wrote, cut, grew or replaced
// it.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  // Its permissions, owner and group: a change of these changes changedNs too, but tells what it was.
  uint32_t mode = 0;
  uint32_t uid = 0;
  uint32_t gid = 0;
  bool operator==(const FileStamp&) const = default;
  bool sameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
};
FileStamp stampOf(const struct stat& st);
// The stamp of an open descriptor, or of what a path names now (following links); nothing when it
// cannot be looked at (or nothing stands there).
std::optional<FileStamp> stampOfDescriptor(int fd);
std::optional<FileStamp> stampOfPath(const std::string& path);

// A descriptor open for reading, the file's length and its stamp; -1 when the path cannot be opened
// or names anything but a regular file (a link counts as what it names). A pipe or device is
// recognised without waiting for a writer. `problem`, where given, says why it was refused.
// What the path names is looked at through a descriptor that opens nothing (O_PATH) before the file
// is opened for reading through that same descriptor, so a device is never opened, even where
// another program swaps the name meanwhile.
int openReadableFile(const std::string& path, int64_t& length, FileProblem* problem = nullptr,
                     FileStamp* stamp = nullptr);

// Why `path` cannot be read as an input file, without opening anything that could block.
FileProblem readableFileProblem(const std::string& path);

// Why the existing file `name` (in the folder of descriptor `folderFd`, or AT_FDCWD for a path) may
// not be replaced by this user: Immutable or AppendOnly for a file so marked (which not even root may
// replace), ReadOnlyFile for a file the user may not write, ReadOnlyDisk on a read-only disk; None
// where it may, or where no file stands. Where the system refuses to tell (a sandbox that refuses
// statx is met by fstatat, but one that refuses the access check too), the problem of its refusal,
// never None. `error`, where given, gets the system's error number behind a problem. The one
// decision every output and every set writer takes.
FileProblem replaceProblemAt(int folderFd, const std::string& name, int* error = nullptr);
// The chattr marks that keep a file from being replaced (Immutable, AppendOnly; None for neither) of
// the file `name` in the folder `folderFd` (a link at its end followed where `followLink`), or of the
// descriptor `folderFd` itself where `name` is empty: through statx, or, where a sandbox refuses
// statx, asked of the file itself (FS_IOC_GETFLAGS). Nothing where neither can tell.
std::optional<FileProblem> fileMarksAt(int folderFd, const std::string& name, bool followLink = false);
FileProblem replaceProblem(const std::string& path, int* error = nullptr);
// What the open file `fd` is now (its length, times and mode, in `st`) and its chattr marks, in one
// look that ends with the marks: one statx; where its file system does not tell the marks through
// statx, that statx and then the marks asked of the file itself; where a sandbox refuses statx, fstat
// and then the marks asked so. A mark set during the look is seen by it, whatever the clock's tick. False where it cannot look; `marks` stays empty
// where nothing tells them.
bool lookEndingWithMarks(int fd, struct stat& st, std::optional<FileProblem>& marks);
// Opens the regular file `name` in the folder `folderFd` (a link at its end followed where
// `followLink`), or the file the descriptor `folderFd` holds where `name` is empty, in the first of
// `modes` (O_RDONLY, O_WRONLY) the user's access allows. What stands there is looked at first through
// a descriptor that opens nothing, and opened through it (by way of /proc), so a device or a pipe is
// never opened. -1 with errno where it cannot be (EBADF for no regular file).
int openRegularAt(int folderFd, const std::string& name, std::initializer_list<int> modes, bool followLink = false);


}  // namespace wendrake
