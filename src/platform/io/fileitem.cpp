/*
 * Wraps one native path, made absolute against the working folder with trailing slashes trimmed.
 * Every query asks the file system at call time through stat, lstat, access or opendir, so results
 * follow what is on disk at that moment. An empty path is the invalid item, for which queries
 * report false, zero or Missing without touching the disk. The problem queries turn errno into
 * FileProblem values.
 */
#include "platform/io/fileitem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/io/filekinds.h"

namespace wendrake {

namespace {
std::string makeAbsolute(std::string path) {
  // Empty and absolute paths come back unchanged, and so does a relative one when the working
  // folder cannot be read.
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  std::string base(cwd);
  if (path == ".") return base;
  if (path.rfind("./", 0) == 0) path = path.substr(2);
  // With working folder /home/u, "./a/b" becomes /home/u/a/b; at the root the join gives /a/b
  // rather than //a/b.
  return base == "/" ? "/" + path : base + "/" + path;
}
}  // namespace

// Trailing slashes are removed so that name and parent see the last component: "/tmp/" becomes
// "/tmp", while "/" stays the root.
FileItem::FileItem(std::string path) : path_(makeAbsolute(std::move(path))) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

std::string FileItem::name() const {
  auto slash = path_.find_last_of('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

bool FileItem::exists() const {
  struct stat st {};
  return valid() && stat(path_.c_str(), &st) == 0;
}

bool FileItem::isFolder() const {
  struct stat st {};
  return valid() && stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileItem::isFile() const {
  struct stat st {};
  return valid() && stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileItem::isLink() const {
  struct stat st {};
  // lstat looks at the link itself, while the other queries use stat, which follows links to their
  // target.
  return valid() && lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

FileItem FileItem::resolved() const {
  if (!valid()) return *this;
  char real[PATH_MAX];
  if (!realpath(path_.c_str(), real)) return *this;
  return FileItem(real);
}

namespace {
// Looks at two items, links followed; false where either cannot be looked at.
bool lookAtBoth(const std::string& one, const std::string& other, struct stat& first, struct stat& second) {
  return !one.empty() && !other.empty() && stat(one.c_str(), &first) == 0 && stat(other.c_str(), &second) == 0;
}
}  // namespace

bool FileItem::isSameFile(const FileItem& other) const {
  struct stat mine {}, theirs {};
  return lookAtBoth(path_, other.path_, mine, theirs) && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool FileItem::isOnFileSystemOf(const FileItem& other) const {
  struct stat mine {}, theirs {};
  return lookAtBoth(path_, other.path_, mine, theirs) && mine.st_dev == theirs.st_dev;
}

bool FileItem::isReadable() const { return valid() && access(path_.c_str(), R_OK) == 0; }
bool FileItem::isWritable() const { return valid() && access(path_.c_str(), W_OK) == 0; }

int64_t FileItem::length() const {
  struct stat st {};
  if (!valid() || stat(path_.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

FileItem FileItem::parent() const {
  auto slash = path_.find_last_of('/');
  if (slash == std::string::npos) return FileItem();
  // A slash at position 0 makes the root the parent, so the parent of /a is / and the parent of /
  // is / again.
  return FileItem(slash == 0 ? "/" : path_.substr(0, slash));
}

FileItem FileItem::child(const std::string& name) const {
  return FileItem(path_ == "/" ? "/" + name : path_ + "/" + name);
}

std::vector<FileItem> FileItem::children() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path_.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      // A folder that cannot be opened lists as empty rather than failing.
      if (n == "." || n == ".." || n == "__MACOSX" || n.rfind("._", 0) == 0) continue;
      names.push_back(n);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());  // std::string compares byte-wise
  std::vector<FileItem> items;
  items.reserve(names.size());
  for (const auto& n : names) items.push_back(child(n));
  return items;
}

bool FileItem::remove() const {
  if (!valid()) return false;
  // rmdir for a folder, which removes only an empty one; unlink for anything else.
  return (isFolder() ? ::rmdir(path_.c_str()) : ::unlink(path_.c_str())) == 0;
}

std::unique_ptr<OutputFile> FileItem::createBinaryFile(const std::string& kindName, FileError* error) const {
  // Preset so that the early nullptr returns, for an invalid item or an unknown kind, leave the
  // error reporting Other.
  if (error) *error = {FileProblem::Other, 0};
  if (!valid()) return nullptr;
  if (kindName.empty()) return OutputFile::create(path_, "", "", error);
  const FileKind* kind = filekinds::find(kindName);
  if (!kind) return nullptr;
  return OutputFile::create(path_, kind->macType, kind->macCreator, error);
}

FileProblem FileItem::listProblem() const {
  if (!valid()) return FileProblem::Missing;
  DIR* dir = opendir(path_.c_str());
  if (!dir) {
    if (errno == ENOTDIR) return FileProblem::NotAFolder;
    const FileProblem why = problemOfErrno(errno);
    // opendir follows links, so an existing link whose target is missing is reported as a dangling
    // link rather than as missing.
    return why == FileProblem::Missing && isLink() ? FileProblem::DanglingLink : why;
  }
  closedir(dir);
  return FileProblem::None;
}

FileProblem FileItem::writeIntoProblem() const {
  if (!valid()) return FileProblem::Missing;
  struct stat st {};
  if (stat(path_.c_str(), &st) != 0) {
    const FileProblem why = problemOfErrno(errno);
    return why == FileProblem::Missing && isLink() ? FileProblem::DanglingLink : why;
  }
  if (!S_ISDIR(st.st_mode)) return FileProblem::NotAFolder;
  // A folder marked immutable refuses even root, and one marked append-only takes new files but lets
  // none be renamed or removed, so every output would fail at its end and leave its temporary file
  // behind: each is said as marked, never as a permission denied.
  const FileProblem marks = fileMarksAt(AT_FDCWD, path_, true).value_or(FileProblem::None);
  // Marks that cannot be read count as none, and the check falls through to access.
  if (marks == FileProblem::Immutable) return FileProblem::FolderImmutable;
  if (marks == FileProblem::AppendOnly) return FileProblem::FolderAppendOnly;
  // Write permission adds entries and search permission reaches them, so creating files inside
  // needs both.
  if (access(path_.c_str(), W_OK | X_OK) != 0) return problemOfErrno(errno);
  return FileProblem::None;
}

}  // namespace wendrake
