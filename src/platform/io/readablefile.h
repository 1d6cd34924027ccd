// Opening a file for reading at the system level, for the file layer's own readers.
#pragma once

#include <cstdint>
#include <string>

namespace wendrake {

// A descriptor open for reading and the file's length; -1 when the path cannot be opened or names a
// folder.
int openReadableFile(const std::string& path, int64_t& length);

}  // namespace wendrake
