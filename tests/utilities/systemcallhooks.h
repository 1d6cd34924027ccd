// What another program may do to the files at the very moment a run creates a file or gives a
// file its name, between steps that no dialog or progress value separates: a test arms a hook, and
// the system calls that create files or give them names run it first with the path they are given.
//
// The calls are taken over for the whole test program; while no hook is armed they only pass on.
#pragma once

#include <functional>
#include <string>

namespace wendrake::test {

// Arms a hook for the lifetime of the object. `beforeNaming` runs with the new name before a rename
// or link gives a file that name; `beforeCreating` with the path (or, for an unnamed file, the
// folder) before a file is created. Each sees every such call while it is armed.
class SystemCallHooks {
 public:
  using Hook = std::function<void(const std::string& path)>;
  explicit SystemCallHooks(Hook beforeNaming, Hook beforeCreating = {});
  ~SystemCallHooks();
  SystemCallHooks(const SystemCallHooks&) = delete;
  SystemCallHooks& operator=(const SystemCallHooks&) = delete;
};

}  // namespace wendrake::test
