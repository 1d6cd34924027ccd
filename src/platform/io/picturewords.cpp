#include "platform/io/picturewords.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace wendrake {

namespace {
// The large page of the processors we run on.
constexpr size_t kLargePage = size_t{2} << 20;
}  // namespace

PictureWords::PictureWords(size_t words) {
  const size_t bytes = words * sizeof(uint16_t);
  if (bytes < kLargePage) {
    // Too small for a large page: the heap serves it, uncleared.
    words_ = static_cast<uint16_t*>(std::malloc(bytes == 0 ? 1 : bytes));
  } else {
    // Placed at a large page's boundary, so that each whole large page of the picture can be one.
    // Only the pages the picture touches are ever taken: the room up to the next boundary stays
    // untouched.
    const size_t room = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    words_ = static_cast<uint16_t*>(std::aligned_alloc(kLargePage, room));
#ifdef MADV_HUGEPAGE
    // Advice only, and only for the whole large pages: the picture's last part takes small pages, and
    // where the system keeps large pages for itself, all of it does.
    if (words_ != nullptr && bytes / kLargePage > 0)
      madvise(words_, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
#endif
  }
  if (words_ == nullptr) throw std::bad_alloc();
}

PictureWords::~PictureWords() { std::free(words_); }

}  // namespace wendrake
