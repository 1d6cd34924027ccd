// The flushes the files of a set share, where each file's own finish flushes nothing
// (OutputFile::flushedWithSet): the bytes of a batch of files reach the disk by one flush of the
// file system they lie on, before any of them takes its name, and the names they took by one flush
// of their folder afterwards. On a disk, a flush of each file and its folder costs some milliseconds
// each; a few per set cost what one costs.
#pragma once

#include <string>
#include <vector>

namespace wendrake {

// Flushes the file system of each folder the `files` lie in (the paths of the files), each file
// system once. 0, or the system's error number where a folder could not be opened for it or the
// flush failed (an earlier write the disk refused): the files must then be flushed one by one.
int flushFileSystemsOf(const std::vector<std::string>& files);

// Flushes each folder the `files` lie in, once: the names the files took reach the disk. A folder
// that cannot be opened for it (one the user may write but not read) is passed over, as a file's
// own finish passes it over.
void flushFoldersOf(const std::vector<std::string>& files);

}  // namespace wendrake
