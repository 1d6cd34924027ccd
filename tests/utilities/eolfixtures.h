// Test helpers for the end-of-line converter: file trees written from a list of paths.
#pragma once

#include <sys/stat.h>

#include <initializer_list>
#include <string>

#include "support/testfiles.h"
#include "support/withoutrootrights.h"

namespace wendrake::test {

// Writes `bytes` to each file of `paths` below `root`, making the folders on the way.
inline void writeTree(const std::string& root, std::initializer_list<std::string> paths, const std::string& bytes) {
  for (const auto& p : paths) {
    for (size_t slash = p.find('/'); slash != std::string::npos; slash = p.find('/', slash + 1))
      mkdir((root + "/" + p.substr(0, slash)).c_str(), 0777);
    writeFile(root + "/" + p, bytes);
  }
}

}  // namespace wendrake::test
