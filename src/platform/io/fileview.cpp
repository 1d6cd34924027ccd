/*
 * Opens a file and exposes its bytes read-only, mapping it privately where possible and otherwise
 * reading it whole into an owned buffer that data() then points into. The descriptor is closed
 * before open returns, since the mapping keeps the bytes reachable, and the destructor unmaps only
 * when a mapping was made.
 */
#include "platform/io/fileview.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/io/readablefile.h"

namespace wendrake {

std::unique_ptr<FileView> FileView::open(const std::string& path) {
  int64_t length = 0;
  int fd = openReadableFile(path, length);
  if (fd < 0) return nullptr;
  std::unique_ptr<FileView> view(new FileView);
  view->size_ = length;
  // An empty file is neither mapped nor copied, so data() stays nullptr with size 0.
  if (view->size_ > 0) {
    void* p = mmap(nullptr, static_cast<size_t>(view->size_), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p != MAP_FAILED) {
      view->mapped_ = p;
      view->data_ = static_cast<const uint8_t*>(p);
    } else {
      try {
        view->copy_.resize(static_cast<size_t>(view->size_));
      } catch (const std::bad_alloc&) {
        ::close(fd);
        return nullptr;
      }
      size_t done = 0;
      while (done < view->copy_.size()) {
        ssize_t n = pread(fd, view->copy_.data() + done, view->copy_.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      // A read that ends early shrinks the copy and size to the bytes read: 100 read of 4096 gives
      // size 100.
      view->copy_.resize(done);
      view->size_ = static_cast<int64_t>(done);
      view->data_ = view->copy_.data();
    }
  }
  ::close(fd);
  return view;
}

FileView::~FileView() {
  if (mapped_) munmap(mapped_, static_cast<size_t>(size_));
}

}  // namespace wendrake
