// The classic Mac file type and creator codes of a file, kept in the Finder-info extended attribute
// where the file system allows it.
#pragma once

#include <string>

namespace wendrake {

struct MacInfo {
  std::string type;     // four characters, empty when the file carries none
  std::string creator;  // four characters, empty when the file carries none
};

// Stamps both codes; silently does nothing where extended attributes are not supported.
void stampMacInfo(const std::string& path, const std::string& type, const std::string& creator);
// Replaces only the creator, keeping a type already stamped.
void setMacCreator(const std::string& path, const std::string& creator);
MacInfo readMacInfo(const std::string& path);

}  // namespace wendrake
