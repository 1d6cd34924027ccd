// A scope that gives up root's right to write anything, so that read-only files and folders are
// read-only to the tests that run as root.
#pragma once

#include <unistd.h>

#include <cstdlib>

namespace wendrake::test {

// Runs as the unprivileged user "nobody" while it lives, where the tests run as root (root may write
// read-only files). Files that must stay writable then need mode 0666 and their folders 0777.
class WithoutRootRights {
 public:
  WithoutRootRights() {
    if (geteuid() != 0) return;
    active_ = setresgid(kNobody, kNobody, 0) == 0 && setresuid(kNobody, kNobody, 0) == 0;
    failed_ = !active_;
  }
  ~WithoutRootRights() {
    if (!active_ && !failed_) return;
    if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0) std::abort();
  }
  WithoutRootRights(const WithoutRootRights&) = delete;
  WithoutRootRights& operator=(const WithoutRootRights&) = delete;
  // False where root's rights could not be given up; the test cannot show read-only behaviour then.
  bool ok() const { return !failed_; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool active_ = false;
  bool failed_ = false;
};

}  // namespace wendrake::test
