// The flushes the files of a set share, where each file's own finish flushes nothing
// (OutputFile::flushedWithSet): the bytes of a batch of files reach the disk by one flush of the
// file system they lie on, before any of them takes its name, and the names they took by one flush
// of their folder afterwards. On a disk, a flush of each file and its folder costs some milliseconds
// each; a few per set cost what one costs.
//
// A folder the user may write but not list (mode 0333) cannot be opened to be flushed: there a file
// in it, which can be opened, carries the flush of its whole file system instead, names included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendrake {

// Flushes the file system of each folder the `files` lie in (the paths of files that stand now),
// each file system once. 0, or the system's error number where no descriptor could be had for it or
// the flush failed (an earlier write the disk refused): the files must then be flushed one by one.
int flushFileSystemsOf(const std::vector<std::string>& files);

// Flushes each folder the `files` lie in (the names they took), once, so their names reach the disk.
// 0, or the error number of the first folder whose names could not be flushed, by its own flush nor
// by a flush of its file system (`folder` gets its path): the names there may not be on the disk.
int flushFoldersOf(const std::vector<std::string>& files, std::string* folder = nullptr);

// Flushes the folder open as `folderFd`, where the file `name` in it just took its name. A folder
// opened only to be held (O_PATH), or one whose file system does not flush folders, is flushed
// through the file instead, with its whole file system. 0, or the system's error number.
int flushFolder(int folderFd, const std::string& name);

// How many more descriptors this process may open now: its limit (RLIMIT_NOFILE) less those it
// holds. A set sizes its batches by it, each waiting file holding some until it is finished.
int64_t descriptorsToSpare();

}  // namespace wendrake
