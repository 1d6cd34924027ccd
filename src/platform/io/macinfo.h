// The classic Mac file type and creator codes of a file. They live in the Finder-info extended
// attribute where the file system allows it, and in the file's AppleDouble sidecar ("._name") where
// a file came from a Mac with one: reading takes the attribute first, then the sidecar; stamping
// writes the attribute and keeps an existing sidecar in step (it never creates one).
#pragma once

#include <optional>
#include <string>

#include "platform/io/outputfile.h"

namespace wendrake {

struct MacInfo {
  std::string type;     // four characters, empty when the file carries none
  std::string creator;  // four characters, empty when the file carries none
};

// Stamps both codes (an empty code is left as it is); silently does nothing where the file system
// takes no extended attribute. Where the file has a sidecar that did not hold them, what its rewrite
// gave (see stampSidecarMacInfo).
std::optional<OutputFile::Result> stampMacInfo(const std::string& path, const std::string& type,
                                               const std::string& creator);
// The same through an open descriptor of the file, so the stamp reaches that very file whatever its
// name names by then; the codes it had are read from it, or else from the sidecar of `path` (the
// name it has or is to have), which is not written. Nothing where the file takes no attribute.
void stampMacInfoOn(int fd, const std::string& path, const std::string& type, const std::string& creator);
// Stamps the codes in the file's sidecar only, where it has one (for a file that got its attribute
// before it was renamed into place): what its rewrite's finish gave, with every file it left; nothing
// where no sidecar was rewritten (none there, or one that held the codes already).
std::optional<OutputFile::Result> stampSidecarMacInfo(const std::string& path, const std::string& type,
                                                      const std::string& creator);
// Replaces only the creator, keeping a type already stamped; as stampMacInfo.
std::optional<OutputFile::Result> setMacCreator(const std::string& path, const std::string& creator);
MacInfo readMacInfo(const std::string& path);

}  // namespace wendrake
