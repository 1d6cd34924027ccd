// The platform's list of named file kinds. A kind ties a name to file name extensions and to the
// Mac type and creator that a file created as that kind carries. Dialog filters and file creation
// name kinds; the application registers its kinds at start-up.
#pragma once

#include <string>
#include <vector>

namespace wendrake {

struct FileKind {
  std::string name;
  std::string extensions;  // ".targa;.tga", or empty
  std::string macType;
  std::string macCreator;
};

namespace filekinds {
void add(const FileKind& kind);
// nullptr for a name that was never registered.
const FileKind* find(const std::string& name);
std::vector<FileKind> all();
void release(const std::string& name);
void clear();
// A filter is one kind name or several joined by ";". "special/any" admits every file; other kinds
// admit files by extension (any letter case) or by a stamped Mac type.
bool admits(const std::string& filter, const std::string& path);
std::vector<std::string> splitFilter(const std::string& filter);
}  // namespace filekinds

}  // namespace wendrake
