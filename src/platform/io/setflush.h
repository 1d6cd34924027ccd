// The flushes the files of a set share, where each file's own finish flushes neither its result nor
// its folder (OutputFile::flushedWithSet): the bytes of a batch of files reach the disk by one flush of each
// file system they lie on, before any of them takes its name, and the names they took by one flush
// of each folder afterwards. (A file copied over an old one in place, which keeps no name of its own,
// still flushes its folder before the copy, for the name that says its temporary file holds the only
// whole result, and the file it wrote over after it.) On a disk, a flush of each file and its folder
// costs some milliseconds each; a few per set cost what one costs.
//
// A flush of a file system (syncfs) reports the writes the disk refused since the descriptor it goes
// through was opened, or last flushed: the batch's own, and any other file's on that disk, also where
// another program's flush (sync -f) met the error first and the disk then had nothing left to write.
// A folder's flush (fsync) reports what its descriptor has not yet seen in the same way. So a batch is
// flushed through descriptors opened before its first write: the temporary file created first on each
// file system (open since its creation, and held past the names by a duplicate), and the descriptor of
// each folder that the outputs share (opened when the first of them was created).
//
// A folder the user may write but not list (mode 0333) is held only (O_PATH) and cannot be flushed:
// there the names reach the disk by a flush of its whole file system, through that held file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wendrake {

class OutputFile;

// The flushes of one batch of a set's files.
class BatchFlush {
 public:
  // The batch's `files`, in the order they were created, while none of them has taken its name. The
  // descriptors it flushes through are theirs, or held from theirs, so the outputs must outlive it.
  explicit BatchFlush(const std::vector<const OutputFile*>& files);
  ~BatchFlush();
  BatchFlush(const BatchFlush&) = delete;
  BatchFlush& operator=(const BatchFlush&) = delete;

  // Flushes each file system the files lie on, once. 0, or the error number of the first flush that
  // failed: the disk refused a write since the first file of the batch on it was created (the batch's
  // own, or another file's), and what any of the files needs (its bytes, its inode, its folder's
  // blocks) may be missing on it. A file's own flush afterwards may find nothing left to write and
  // pass, so it proves nothing: none of the files is on the disk for sure.
  int flushFiles();
  // Flushes each folder of the files once, after they took their names. 0, or the error number of
  // the first folder whose names could not be flushed (`folder` gets its path): those names may not
  // be on the disk. `throughFileSystem` tells whether that error came from the flush of the folder's
  // whole file system, tried where the folder cannot be flushed by itself.
  int flushNames(std::string* folder = nullptr, bool* throughFileSystem = nullptr);

 private:
  struct FileSystem {
    dev_t device = 0;
    int held = -1;  // a duplicate of the descriptor of the first temporary file on it
  };
  struct Folder {
    int fd = -1;  // the outputs' own, shared
    std::string path;
    size_t fileSystem = 0;
  };
  std::vector<FileSystem> fileSystems_;
  std::vector<Folder> folders_;
  int error_ = 0;  // why a descriptor could not be held
};

// Flushes the folder open as `folderFd`, where the file `name` in it just took its name. A folder
// opened only to be held (O_PATH), or one whose file system does not flush folders, is flushed
// through the file instead, with its whole file system (`throughFileSystem` tells where it was). 0,
// or the system's error number.
int flushFolder(int folderFd, const std::string& name, bool* throughFileSystem = nullptr);

// How many more descriptors this process may open now: its limit (RLIMIT_NOFILE) less those it
// holds. A set sizes its batches by it, each waiting file holding some until it is finished.
int64_t descriptorsToSpare();

}  // namespace wendrake
