// A stand-in for the allocator that refuses memory at a chosen moment: the nth allocation from now
// (`new`, and every container and string, which allocate through it), as a system short of memory
// refuses one. A test that arms it with every n in turn takes every way out an exception can take.
//
// The replacement of the global operator new lives in this file's object, so only a test program that
// uses it allocates through it. It counts and refuses on the arming thread alone, and never inside a
// system call that the hooks of systemcallhooks.h stand in front of (the system refuses no memory there).
#pragma once

#include <cstdint>
#include <functional>

namespace wendrake::test {

class RefusedMemory {
 public:
  // Refuses the `nth` allocation (1: the next) on this thread from now on; `then` runs right before it is
  // refused (another program's act at that moment: a folder made read-only, say). With `thenAfter`, it
  // refuses again that many allocations after the first refusal: memory still short on the way out.
  explicit RefusedMemory(int64_t nth, std::function<void()> then = {}, int64_t thenAfter = 0);
  // Disarms it.
  ~RefusedMemory();
  RefusedMemory(const RefusedMemory&) = delete;
  RefusedMemory& operator=(const RefusedMemory&) = delete;
  // Whether the refusal came, and the second one.
  bool refused() const;
  bool refusedTwice() const;
  // The allocations counted while it was armed.
  int64_t counted() const;
};

}  // namespace wendrake::test
