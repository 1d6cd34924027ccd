/*
 * Replaces every global operator new and delete so that each allocation goes through `allocate`,
 * which counts the allocations made on the arming thread while a `RefusedMemory` is armed and
 * throws `std::bad_alloc` at the chosen one. The settings live in file-scope variables, so a newer
 * `RefusedMemory` overwrites an older one's, and either destructor disarms. Memory otherwise comes
 * from `malloc` or `posix_memalign`, so every delete form frees it with `std::free`.
 */
#include "support/refusedmemory.h"

#include <cstddef>
#include <cstdio>
#include <execinfo.h>
#include <cstdlib>
#include <new>
#include <thread>

#include "support/systemcallhooks.h"

namespace wendrake::test {

namespace {
// Cleared at the refusal, so later allocations pass uncounted unless a second refusal re-arms it.
bool armed = false;
bool came = false;
int64_t nthAllocation = 0;
// Where a second refusal is to come: this many allocations after the first (0: none); and whether it came.
int64_t secondAfter = 0;
bool secondCame = false;
int64_t count = 0;
std::thread::id armedOn;
std::function<void()>* before = nullptr;

// `count` only advances while armed, because `&&` stops at `armed`. A zero size gets one byte, so
// the result is still a unique pointer that is not null.
void* allocate(std::size_t size, std::size_t alignment = 0) {
  if (armed && std::this_thread::get_id() == armedOn && !insideSystemCallHook() && ++count == nthAllocation) {
    armed = false;
    if (came) {
      secondCame = true;
      throw std::bad_alloc();
    }
    came = true;
    // The second refusal counts from here: allocations made on the way out of the first.
    if (secondAfter > 0) {
      nthAllocation = count + secondAfter;
      armed = true;
    }
    // This runs after any re-arming, so allocations the callback makes count toward the second
    // refusal.
    if (before && *before) (*before)();
    // WENDRAKE_REFUSAL_TRACE=n prints where the nth allocation is refused, for addr2line.
    if (const char* traced = getenv("WENDRAKE_REFUSAL_TRACE"); traced && atoll(traced) == nthAllocation) {
      void* frames[40];
      backtrace_symbols_fd(frames, backtrace(frames, 40), 2);
    }
    throw std::bad_alloc();
  }
  void* p = nullptr;
  // Only over-aligned requests need `posix_memalign`; `malloc` already aligns to `max_align_t`.
  if (alignment > alignof(std::max_align_t)) {
    if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0) p = nullptr;
  } else {
    p = std::malloc(size == 0 ? 1 : size);
  }
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

RefusedMemory::RefusedMemory(int64_t nth, std::function<void()> then, int64_t thenAfter) {
  before = new std::function<void()>(std::move(then));
  came = false;
  secondCame = false;
  secondAfter = thenAfter;
  count = 0;
  nthAllocation = nth;
  // The callback copy above is made before `count` is reset and `armed` is set, so it is not
  // counted.
  armedOn = std::this_thread::get_id();
  armed = true;
}

RefusedMemory::~RefusedMemory() {
  // Disarmed first, so deleting the callback is not counted.
  armed = false;
  delete before;
  before = nullptr;
}

bool RefusedMemory::refused() const { return came; }

bool RefusedMemory::refusedTwice() const { return secondCame; }

int64_t RefusedMemory::counted() const { return count; }

}  // namespace wendrake::test

using wendrake::test::allocate;

// The global allocation functions, all of them, so that every allocation passes here and every release
// matches its allocation.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
// The nothrow forms return null for a refusal instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocate(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocate(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
