// What another program may do to the files at the very moment a run creates a file, writes or
// flushes it, or gives a file its name, between steps that no dialog or progress value separates: a test arms a hook, and
// the system calls that create files or give them names run it first with the path they are given.
//
// The calls are taken over for the whole test program; while no hook is armed they only pass on.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wendrake::test {

// Arms hooks for the lifetime of the object. `beforeNaming` runs with the new name before a rename
// or link gives a file that name; `beforeCreating` with the path (or, for an unnamed file, the
// folder) before a file is created. Each sees every such call while it is armed.
class SystemCallHooks {
 public:
  using Hook = std::function<void(const std::string& path)>;
  // A hook that may also make the call fail: it returns 0 to let the call go on, or the error number
  // the call is to fail with (a disk that fills up part way, say).
  using FailingHook = std::function<int(const std::string& path)>;
  struct Hooks {
    Hook naming;
    Hook creating;
    // Before a file's bytes are flushed to the disk (fsync, fdatasync), with the file's path.
    Hook flushing;
    // Before bytes are written at a place of a file (pwrite), with the file's path.
    FailingHook writing;
    // A file system that lacks some calls or refuses them: run with the call's name ("renameat2",
    // "linkat", "unlinkat", "fallocate") and the path it is given; 0 lets the call go on, an error
    // number makes it fail so; "statx" and "faccessat" as a sandbox that refuses them; "fsync",
    // "fdatasync" and "syncfs" (with the path of the descriptor flushed) as a disk that refuses a flush.
    std::function<int(const std::string& call, const std::string& path)> refusing;
    // The files whose times the system gives in whole seconds (stat, fstat, fstatat, statx), as a file
    // system of coarse times does (ext2 and ext3, ext4 of small inodes, FAT, many network mounts).
    std::function<bool(const std::string& path)> wholeSecondTimes;
    // Before each step of a finish: every call above, and the other calls an output makes on its files
    // (fstat, fchown, fchmod, the extended attributes' calls, statx, faccessat, fallocate and
    // posix_fallocate, ftruncate, syncfs, and ioctl where it reads a file's chattr marks), with the
    // call's name and the path it reaches. Another program's act there shows what each step sees.
    std::function<void(const std::string& call, const std::string& path)> stepping;
  };
  explicit SystemCallHooks(Hook beforeNaming, Hook beforeCreating = {});
  explicit SystemCallHooks(Hooks hooks);
  ~SystemCallHooks();
  SystemCallHooks(const SystemCallHooks&) = delete;
  SystemCallHooks& operator=(const SystemCallHooks&) = delete;
};

// Marks a call that one of the stand-ins takes over, while it lasts: what the stand-in and its hooks
// allocate is the test's own.
struct InCall {
  InCall();
  ~InCall();
};
// Whether this thread is inside such a call (refusedmemory.h refuses no memory there).
bool insideSystemCallHook();

// A call the stepping hook saw: its name and the path it reaches.
struct Step {
  std::string call;
  std::string path;
};
// In the steps of a run: the first that commits a result at `path` (the exchange, or the first byte
// written over the file in place); -1 where none does.
int commitStep(const std::vector<Step>& steps, const std::string& path);
// The last look at `path` as a reader opened it (its stamp, right after its descriptor was reopened
// for reading) before the step `before`; -1 where there is none.
int openedStep(const std::vector<Step>& steps, const std::string& path, int before);

}  // namespace wendrake::test
