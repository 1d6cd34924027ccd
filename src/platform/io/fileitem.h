// A file or folder by its native path, as the dialogs hand it over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/binarystream.h"
#include "platform/io/outputfile.h"

namespace wendrake {

class FileItem {
 public:
  FileItem() = default;
  explicit FileItem(std::string path);

  bool valid() const { return !path_.empty(); }
  // The last path component.
  std::string name() const;
  // The absolute native path (made absolute against the working folder, not resolved further).
  std::string absolutePath() const { return path_; }
  bool exists() const;
  bool isFolder() const;
  // A plain file: neither a folder nor a device, pipe or socket (a link counts as what it names).
  bool isFile() const;
  bool isReadable() const;
  bool isWritable() const;
  // Whether the item itself is a symbolic link (whatever it points to, if anything).
  bool isLink() const;
  int64_t length() const;

  // The item with every symbolic link in its path followed; the item itself when that fails.
  FileItem resolved() const;
  // Whether both items name one existing file: the same file on the same device, whatever the
  // paths say (links, "..", another case of a name on a file system that ignores case, a second
  // hard link). An engine asks this before it writes an output beside its input, which it must
  // never write over.
  bool isSameFile(const FileItem& other) const;
  // Whether both items lie on one file system (one device, links followed); false where either
  // cannot be looked at, so a failed look never joins two file systems.
  bool isOnFileSystemOf(const FileItem& other) const;
  FileItem parent() const;
  // The item `name` inside this folder.
  FileItem child(const std::string& name) const;
  // Listing of a folder: sorted byte-wise by name, without AppleDouble sidecars ("._name") and
  // "__MACOSX" folders, so results never depend on the file system's order.
  std::vector<FileItem> children() const;
  int count() const { return static_cast<int>(children().size()); }

  bool remove() const;

  std::unique_ptr<BinaryStream> openForReading(FileProblem* problem = nullptr) const {
    return BinaryStream::openForReading(path_, problem);
  }
  std::unique_ptr<BinaryStream> openForReadWrite() const { return BinaryStream::openForReadWrite(path_); }
  // A new output of the named file kind (see OutputFile::create). nullptr when the kind is unknown
  // or the output cannot be created. The empty kind stamps nothing: a file it replaces hands on its
  // own Mac type and creator.
  std::unique_ptr<OutputFile> createBinaryFile(const std::string& kindName, FileError* error = nullptr) const;

  // Why the item cannot be read as an input file (checked without opening it); None when it can.
  FileProblem readProblem() const { return readableFileProblem(path_); }
  // Why the item cannot be listed as a folder; None when it can.
  FileProblem listProblem() const;
  // Why new files cannot be written into the item as a folder; None when they can.
  FileProblem writeIntoProblem() const;

  bool operator==(const FileItem& other) const { return path_ == other.path_; }

 private:
  std::string path_;
};

}  // namespace wendrake
