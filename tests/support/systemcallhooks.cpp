#include "support/systemcallhooks.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdarg>
#include <string>
#include <type_traits>

namespace wendrake::test {

namespace {
// How deep this thread is in the stand-ins below: what they allocate is the test's, never the run's.
thread_local int callDepth = 0;
SystemCallHooks::Hook naming;
SystemCallHooks::Hook creating;
SystemCallHooks::Hook flushing;
SystemCallHooks::FailingHook writing;
std::function<bool(const std::string&)> wholeSecondTimes;
std::function<int(const std::string&, const std::string&)> refusing;
std::function<void(const std::string&, const std::string&)> stepping;

bool running = false;  // a hook's own file operations pass on unhooked
// 0, or the error number the refusing hook gives the call `call` on `path`.
int refusal(const char* call, const std::string& path) {
  if (!refusing || running) return 0;
  running = true;
  const int e = refusing(call, path);
  running = false;
  return e;
}

void run(const SystemCallHooks::Hook& hook, const char* path) {
  if (!hook || running || !path) return;
  running = true;
  hook(path);
  running = false;
}

// The path of an open descriptor.
std::string pathOf(int fd) {
  char where[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), where, sizeof where - 1);
  return n <= 0 ? std::string() : std::string(where, static_cast<size_t>(n));
}

// Runs the stepping hook before the call `call` on `path`.
void step(const char* call, const std::string& path) {
  if (!stepping || running) return;
  running = true;
  stepping(call, path);
  running = false;
}
// The same for a call on an open descriptor; its path is looked up only where a hook is armed.
void stepOn(const char* call, int fd) {
  if (stepping && !running) step(call, pathOf(fd));
}

// Runs the writing hook for `fd`: 0, or the error number the call is to fail with.
int runWriting(int fd) {
  if (!writing || running) return 0;
  running = true;
  const int e = writing(pathOf(fd));
  running = false;
  return e;
}

// 0, or the error number the refusing hook gives the flush `call` of the descriptor `fd`.
int flushRefusal(const char* call, int fd) { return refusing && !running ? refusal(call, pathOf(fd)) : 0; }

// Gives a look at `path` the times of a file system of whole seconds where the hook asks for it for
// that path (`st`: a stat or a statx).
template <typename Look>
void coarsen(const std::string& path, Look* st) {
  if (!wholeSecondTimes || running || !st) return;
  running = true;
  if (wholeSecondTimes(path)) {
    if constexpr (std::is_same_v<Look, struct statx>) {
      st->stx_mtime.tv_nsec = st->stx_ctime.tv_nsec = st->stx_atime.tv_nsec = st->stx_btime.tv_nsec = 0;
    } else {
      st->st_mtim.tv_nsec = st->st_ctim.tv_nsec = st->st_atim.tv_nsec = 0;
    }
  }
  running = false;
}

// The path a call on `name` in the folder of descriptor `folder` reaches: outputs name their files
// by their folder's descriptor.
std::string inFolder(int folder, const char* name) {
  if (!name || name[0] == '/' || folder == AT_FDCWD) return name ? name : "";
  // The descriptor's own file (AT_EMPTY_PATH).
  if (name[0] == '\0') return pathOf(folder);
  char where[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), where, sizeof where - 1);
  if (n <= 0) return name;
  return std::string(where, static_cast<size_t>(n)) + "/" + name;
}

// The system's own function of that name, which the definitions below stand in front of.
template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// What runs before a call that gives a file the name `to` in the folder `folder`: the stepping hook,
// then the refusing hook, whose error number the call then fails with, then the naming hook; 0 where
// the call is to go on.
int beforeNaming(const char* call, int folder, const char* to) {
  const std::string path = inFolder(folder, to);
  step(call, path);
  if (const int e = refusal(call, path)) return e;
  if (naming) run(naming, path.c_str());
  return 0;
}

// The mode an open passes where it creates a file (the hook runs first), 0 where it does not.
mode_t creationMode(int folder, const char* path, int flags, va_list args) {
  if (stepping) step("open", inFolder(folder, path));
  if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return 0;
  if (creating) run(creating, inFolder(folder, path).c_str());
  return static_cast<mode_t>(va_arg(args, int));
}
// A call that takes room in a file, through the system's own `real`.
template <typename Offset>
int takeRoom(int (*real)(int, int, Offset, Offset), int fd, int mode, Offset at, Offset length) {
  stepOn("fallocate", fd);
  if (const int e = refusing ? refusal("fallocate", pathOf(fd)) : 0) {
    errno = e;
    return -1;
  }
  return real(fd, mode, at, length);
}
}  // namespace

SystemCallHooks::SystemCallHooks(Hook beforeNaming, Hook beforeCreating)
    : SystemCallHooks(Hooks{.naming = std::move(beforeNaming), .creating = std::move(beforeCreating)}) {}

SystemCallHooks::SystemCallHooks(Hooks hooks) {
  naming = std::move(hooks.naming);
  creating = std::move(hooks.creating);
  flushing = std::move(hooks.flushing);
  writing = std::move(hooks.writing);
  wholeSecondTimes = std::move(hooks.wholeSecondTimes);
  refusing = std::move(hooks.refusing);
  stepping = std::move(hooks.stepping);
}

SystemCallHooks::~SystemCallHooks() {
  naming = nullptr;
  creating = nullptr;
  flushing = nullptr;
  writing = nullptr;
  wholeSecondTimes = nullptr;
  refusing = nullptr;
  stepping = nullptr;
}

InCall::InCall() { ++callDepth; }
InCall::~InCall() { --callDepth; }
bool insideSystemCallHook() { return callDepth > 0; }

int commitStep(const std::vector<Step>& steps, const std::string& path) {
  for (size_t k = 0; k < steps.size(); ++k)
    if (steps[k].path == path && (steps[k].call == "renameat2" || steps[k].call == "pwrite")) return static_cast<int>(k);
  return -1;
}

int openedStep(const std::vector<Step>& steps, const std::string& path, int before) {
  int opened = -1;
  for (int k = 1; k < before && k < static_cast<int>(steps.size()); ++k) {
    const Step& step = steps[size_t(k)];
    const Step& last = steps[size_t(k) - 1];
    if (step.call == "fstat" && step.path == path && last.call == "open" && last.path.starts_with("/proc/self/fd/"))
      opened = k;
  }
  return opened;
}

}  // namespace wendrake::test

using wendrake::test::coarsen;
using wendrake::test::creationMode;
using wendrake::test::flushRefusal;
using wendrake::test::flushing;
using wendrake::test::InCall;
using wendrake::test::pathOf;
using wendrake::test::refusal;
using wendrake::test::step;
using wendrake::test::stepping;
using wendrake::test::stepOn;
using wendrake::test::beforeNaming;
using wendrake::test::runWriting;
using wendrake::test::inFolder;
using wendrake::test::naming;
using wendrake::test::next;
using wendrake::test::run;
using wendrake::test::takeRoom;

extern "C" {

int rename(const char* from, const char* to) noexcept {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  const InCall inCall;
  run(naming, to);
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  const InCall inCall;
  if (const int e = beforeNaming("renameat", toFolder, to)) {
    errno = e;
    return -1;
  }
  return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  const InCall inCall;
  if (const int e = beforeNaming("renameat2", toFolder, to)) {
    errno = e;
    return -1;
  }
  return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) noexcept {
  static const auto real = next<int (*)(const char*, const char*)>("link");
  const InCall inCall;
  run(naming, to);
  return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  const InCall inCall;
  if (const int e = beforeNaming("linkat", toFolder, to)) {
    errno = e;
    return -1;
  }
  return real(fromFolder, from, toFolder, to, flags);
}

int open(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  const InCall inCall;
  va_list args;
  va_start(args, flags);
  const mode_t mode = creationMode(AT_FDCWD, path, flags, args);
  va_end(args);
  return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
  const InCall inCall;
  va_list args;
  va_start(args, flags);
  const mode_t mode = creationMode(folder, path, flags, args);
  va_end(args);
  return real(folder, path, flags, mode);
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  const InCall inCall;
  stepOn("fsync", fd);
  if (flushing) run(flushing, pathOf(fd).c_str());
  if (const int e = flushRefusal("fsync", fd)) {
    errno = e;
    return -1;
  }
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  const InCall inCall;
  stepOn("fdatasync", fd);
  if (flushing) run(flushing, pathOf(fd).c_str());
  if (const int e = flushRefusal("fdatasync", fd)) {
    errno = e;
    return -1;
  }
  return real(fd);
}

int syncfs(int fd) noexcept {
  static const auto real = next<int (*)(int)>("syncfs");
  const InCall inCall;
  stepOn("syncfs", fd);
  if (const int e = flushRefusal("syncfs", fd)) {
    errno = e;
    return -1;
  }
  return real(fd);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t at) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const InCall inCall;
  stepOn("pwrite", fd);
  if (const int e = runWriting(fd)) {
    errno = e;
    return -1;
  }
  return real(fd, data, count, at);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off64_t at) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  const InCall inCall;
  stepOn("pwrite", fd);
  if (const int e = runWriting(fd)) {
    errno = e;
    return -1;
  }
  return real(fd, data, count, at);
}

int stat(const char* path, struct stat* st) noexcept {
  static const auto real = next<int (*)(const char*, struct stat*)>("stat");
  const InCall inCall;
  if (stepping) step("stat", path);
  const int r = real(path, st);
  if (r == 0) coarsen(path, st);
  return r;
}

int fstat(int fd, struct stat* st) noexcept {
  static const auto real = next<int (*)(int, struct stat*)>("fstat");
  const InCall inCall;
  stepOn("fstat", fd);
  const int r = real(fd, st);
  if (r == 0 && wendrake::test::wholeSecondTimes) coarsen(pathOf(fd), st);
  return r;
}

int fstatat(int folder, const char* path, struct stat* st, int flags) noexcept {
  static const auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  const InCall inCall;
  if (stepping) step("fstatat", inFolder(folder, path));
  const int r = real(folder, path, st, flags);
  if (r == 0 && wendrake::test::wholeSecondTimes) coarsen(inFolder(folder, path), st);
  return r;
}

int unlinkat(int folder, const char* path, int flags) noexcept {
  static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
  const InCall inCall;
  if (stepping) step("unlinkat", inFolder(folder, path));
  if (const int e = refusal("unlinkat", inFolder(folder, path))) {
    errno = e;
    return -1;
  }
  return real(folder, path, flags);
}

// The calls an output's finish makes on its files besides those above, for the stepping hook alone.
int fchown(int fd, uid_t owner, gid_t group) noexcept {
  static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
  const InCall inCall;
  stepOn("fchown", fd);
  return real(fd, owner, group);
}

int fchmod(int fd, mode_t mode) noexcept {
  static const auto real = next<int (*)(int, mode_t)>("fchmod");
  const InCall inCall;
  stepOn("fchmod", fd);
  return real(fd, mode);
}

ssize_t listxattr(const char* path, char* list, size_t size) noexcept {
  static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("listxattr");
  const InCall inCall;
  if (stepping) step("listxattr", path);
  return real(path, list, size);
}

ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
  static const auto real = next<ssize_t (*)(int, char*, size_t)>("flistxattr");
  const InCall inCall;
  stepOn("flistxattr", fd);
  return real(fd, list, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept {
  static const auto real = next<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
  const InCall inCall;
  if (stepping) step("getxattr", path);
  return real(path, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  static const auto real = next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
  const InCall inCall;
  stepOn("fsetxattr", fd);
  return real(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name) noexcept {
  static const auto real = next<int (*)(int, const char*)>("fremovexattr");
  const InCall inCall;
  stepOn("fremovexattr", fd);
  return real(fd, name);
}

int statx(int folder, const char* path, int flags, unsigned mask, struct statx* st) noexcept {
  static const auto real = next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
  const InCall inCall;
  if (stepping) step("statx", inFolder(folder, path));
  if (const int e = refusal("statx", inFolder(folder, path))) {
    errno = e;
    return -1;
  }
  const int r = real(folder, path, flags, mask, st);
  if (r == 0 && wendrake::test::wholeSecondTimes) coarsen(inFolder(folder, path), st);
  return r;
}

int faccessat(int folder, const char* path, int mode, int flags) noexcept {
  static const auto real = next<int (*)(int, const char*, int, int)>("faccessat");
  const InCall inCall;
  if (stepping) step("faccessat", inFolder(folder, path));
  if (const int e = refusal("faccessat", inFolder(folder, path))) {
    errno = e;
    return -1;
  }
  return real(folder, path, mode, flags);
}

int posix_fallocate(int fd, off_t at, off_t length) {
  static const auto real = next<int (*)(int, off_t, off_t)>("posix_fallocate");
  const InCall inCall;
  stepOn("posix_fallocate", fd);
  return real(fd, at, length);
}

// Taking room, which a file system may lack ("fallocate" for the refusing hook).
int fallocate(int fd, int mode, off_t at, off_t length) {
  static const auto real = next<int (*)(int, int, off_t, off_t)>("fallocate");
  const InCall inCall;
  return takeRoom(real, fd, mode, at, length);
}

int fallocate64(int fd, int mode, off64_t at, off64_t length) {
  static const auto real = next<int (*)(int, int, off64_t, off64_t)>("fallocate64");
  const InCall inCall;
  return takeRoom(real, fd, mode, at, length);
}

// The cut of a file written over in place.
int ftruncate(int fd, off_t length) noexcept {
  static const auto real = next<int (*)(int, off_t)>("ftruncate");
  const InCall inCall;
  stepOn("ftruncate", fd);
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) noexcept {
  static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
  const InCall inCall;
  stepOn("ftruncate", fd);
  return real(fd, length);
}

// The look at a file's chattr marks through its descriptor (FS_IOC_GETFLAGS); other requests only
// pass on.
int ioctl(int fd, unsigned long request, ...) noexcept {
  static const auto real = next<int (*)(int, unsigned long, ...)>("ioctl");
  const InCall inCall;
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (request == FS_IOC_GETFLAGS) stepOn("ioctl", fd);
  return real(fd, request, argument);
}

}  // extern "C"
