#include "platform/io/picturewords.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace wendrake {

namespace {
// The large page of the processors we run on.
constexpr size_t kLargePage = size_t{2} << 20;

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }
}  // namespace

PictureWords::PictureWords(size_t words) {
  const size_t bytes = words * sizeof(uint16_t);
  if (bytes < kLargePage) {
    // Too small for a large page: the heap serves it, uncleared.
    words_ = new uint16_t[words == 0 ? 1 : words];
    return;
  }
  // Memory of its own (no file is mapped), placed at a large page's boundary so that each whole
  // large page of the picture can be one. Only the pages the picture needs stay taken: the pieces
  // before the boundary and after the picture go back at once, and the picture's last part, short
  // of a whole large page, takes small pages.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t kept = roundUp(bytes, page);
  const size_t asked = kept + kLargePage;
  void* got = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (got == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(got);
  const uintptr_t aligned = roundUp(start, kLargePage);
  if (aligned > start) munmap(got, aligned - start);
  const uintptr_t end = start + asked;
  if (end > aligned + kept) munmap(reinterpret_cast<void*>(aligned + kept), end - (aligned + kept));
#ifdef MADV_HUGEPAGE
  // Advice only: where the system keeps large pages for itself, the picture takes small ones.
  madvise(reinterpret_cast<void*>(aligned), kept, MADV_HUGEPAGE);
#endif
  words_ = reinterpret_cast<uint16_t*>(aligned);
  mapped_ = kept;
}

PictureWords::~PictureWords() {
  if (mapped_ > 0) {
    munmap(words_, mapped_);
  } else {
    delete[] words_;
  }
}

}  // namespace wendrake
