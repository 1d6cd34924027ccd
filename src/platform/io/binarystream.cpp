#include "platform/io/binarystream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/io/readablefile.h"

namespace wendrake {

namespace {
constexpr size_t kReadBuffer = 256 * 1024;
constexpr size_t kWriteBuffer = 256 * 1024;

// 0, or the system's error number of the write that failed. Where the disk or the quota is full
// and `roomMade` made room, the write goes on where it stopped.
template <typename RoomMade>
int writeAll(int fd, const uint8_t* data, size_t count, int64_t offset, RoomMade roomMade) {
  while (count > 0) {
    ssize_t n = pwrite(fd, data, count, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      if ((e == ENOSPC || e == EDQUOT) && roomMade()) continue;
      return e;
    }
    data += n;
    count -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

}  // namespace

BinaryStream::BinaryStream(int fd, int64_t length, std::string path, std::optional<FileStamp> stamp)
    : fd_(fd), length_(length), path_(std::move(path)), end_(std::make_shared<InputState>()) {
  end_->fd_ = fd;
  end_->path_ = path_;
  end_->openedLength_ = length;
  end_->opened_ = stamp;
}

BinaryStream::~BinaryStream() { close(); }

std::unique_ptr<BinaryStream> BinaryStream::openForReading(const std::string& path, FileProblem* problem) {
  int64_t length = 0;
  FileStamp stamp;
  int fd = openReadableFile(path, length, problem, &stamp);
  if (fd < 0) return nullptr;
  return std::unique_ptr<BinaryStream>(new BinaryStream(fd, length, path, stamp));
}

std::unique_ptr<BinaryStream> BinaryStream::openForReadWrite(const std::string& path) {
  // Not blocking on a pipe, and refusing anything but a regular file, as reading does.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::unique_ptr<BinaryStream>(
      new BinaryStream(fd, static_cast<int64_t>(st.st_size), path, stampOf(st)));
}

void BinaryStream::noteEnd(int64_t at) {
  if (at >= end_->openedLength_) return;
  end_->endedEarly_ = true;
  // The file ends here now: the readers' loops that run until eof() stop instead of asking again.
  if (at < length_) length_ = at;
}

bool InputState::endedEarly() const {
  if (endedEarly_) return true;
  const std::optional<FileStamp> now = stampOfDescriptor(fd_);
  return now && now->size < openedLength_;
}

namespace {
// What differs between the stamp a file had when it was opened and the one it has now, the largest
// change first: a length that shrank is left to endedEarly().
InputChange changeOf(const FileStamp& opened, const std::optional<FileStamp>& now) {
  if (!now || !now->sameFile(opened)) return InputChange::Replaced;
  if (now->size > opened.size) return InputChange::Contents;
  if (now->size < opened.size) return InputChange::EndedEarly;
  if (now->modifiedNs != opened.modifiedNs) return InputChange::Modified;
  if (now->mode != opened.mode || now->uid != opened.uid || now->gid != opened.gid) return InputChange::Permissions;
  if (now->changedNs != opened.changedNs) return InputChange::Attributes;
  return InputChange::None;
}

constexpr int64_t kSecond = 1000000000;

// Whether a file's times may not show a rewrite of the same length made now: its times are whole
// seconds (ext2/3, ext4 of small inodes, FAT with its two seconds, many network mounts) and it was
// written within the last such tick. A rewrite sets the modification time, so the change time (a
// chmod, an attribute) does not count. Finer times move with the kernel's clock, a few milliseconds,
// which no rewrite after the user started a run shares: those cost no read.
bool racy(const FileStamp& stamp) {
  const bool wholeSeconds = stamp.modifiedNs % kSecond == 0 && stamp.changedNs % kSecond == 0;
  if (!wholeSeconds) return false;
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * kSecond + now.tv_nsec;
  return stamp.modifiedNs >= nowNs - 3 * kSecond;
}

// Reads the bytes of the open file `fd` from `from` up to `to` in pieces, handing each to `take`;
// false where they cannot all be read.
template <typename Take>
bool readPieces(int fd, int64_t from, int64_t to, Take take) {
  std::vector<uint8_t> piece(static_cast<size_t>(std::clamp<int64_t>(to - from, 0, int64_t{1} << 20)));
  for (int64_t at = from; at < to;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(to - at, static_cast<int64_t>(piece.size())));
    const ssize_t n = pread(fd, piece.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    take(piece.data(), static_cast<size_t>(n));
    at += n;
  }
  return true;
}

// A hash of the first `length` bytes of the open file `fd`; nothing where they cannot all be read.
std::optional<uint64_t> hashOfBytes(int fd, int64_t length) {
  uint64_t h = 0x9E3779B97F4A7C15u ^ static_cast<uint64_t>(length);
  const bool read = readPieces(fd, 0, length, [&](const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, bytes + i, std::min<size_t>(8, n - i));
      h = (h ^ word) * 0xFF51AFD7ED558CCDu;
      h ^= h >> 29;
    }
  });
  return read ? std::optional(h) : std::nullopt;
}

// The larger of two changes: what tells the user most. A file renamed or replaced also shows a new
// change time through its descriptor, and a file written also a new modification time.
InputChange larger(InputChange a, InputChange b) {
  constexpr InputChange order[] = {InputChange::EndedEarly, InputChange::Replaced, InputChange::Contents,
                                   InputChange::Modified, InputChange::Permissions, InputChange::Attributes};
  for (const InputChange c : order)
    if (a == c || b == c) return c;
  return InputChange::None;
}
}  // namespace

InputChange InputState::change(bool compareBytes) const {
  if (endedEarly()) return InputChange::EndedEarly;
  if (!opened_) return InputChange::None;
  // An editor saves by renaming a new file over the name; `cp` rewrites the file under it.
  InputChange c = larger(closedChange_, changeOf(*opened_, stampOfPath(path_)));
  if (fd_ >= 0) c = larger(c, changeOf(*opened_, stampOfDescriptor(fd_)));
  // On times too coarse to tell, a rewrite within the second moves only the change time, and only
  // where the second turned meanwhile: the bytes tell it from a touch of the attributes, which it is
  // otherwise said as. Rare, so looked at whether or not the caller asked for the bytes.
  const bool onlyAttributes = c == InputChange::Attributes || c == InputChange::Permissions;
  if (c != InputChange::None && !(onlyAttributes && contentHash_)) return c;
  if (c == InputChange::None && (!compareBytes || !contentHash_)) return InputChange::None;
  int64_t length = 0;
  const int fd = openReadableFile(path_, length);
  if (fd < 0) return c == InputChange::None ? InputChange::Replaced : c;
  const std::optional<uint64_t> now = length == openedLength_ ? hashOfBytes(fd, length) : std::nullopt;
  ::close(fd);
  return now != contentHash_ ? InputChange::Contents : c;
}

bool holdsOnlyZeros(int fd, int64_t from, int64_t to) {
  bool zeros = true;
  return readPieces(fd, from, to, [&](const uint8_t* bytes, size_t n) {
    zeros = zeros && std::all_of(bytes, bytes + n, [](uint8_t b) { return b == 0; });
  }) && zeros;
}

std::optional<bool> InputState::sameBytesIn(int fd, std::optional<int64_t> length) const {
  if (!contentHash_) return std::nullopt;
  const int64_t expected = length.value_or(openedLength_);
  const std::optional<FileStamp> now = stampOfDescriptor(fd);
  if (!now || now->size != expected || expected < openedLength_) return false;
  return hashOfBytes(fd, openedLength_) == contentHash_ && holdsOnlyZeros(fd, openedLength_, expected);
}

void BinaryStream::keepContentCheck() {
  if (fd_ < 0 || !end_->opened_ || !racy(*end_->opened_)) return;
  // A file that cannot be read whole now is judged by its times alone; its reader notes the end.
  end_->contentHash_ = hashOfBytes(fd_, end_->openedLength_);
}

bool BinaryStream::endedEarly() const { return end_->endedEarly(); }

void BinaryStream::setPosition(int64_t pos) {
  if (pos < 0) pos = 0;
  if (rlen_ && pos >= rbase_ && pos <= rbase_ + rlen_) {
    rpos_ = static_cast<size_t>(pos - rbase_);
    return;
  }
  rpos_ = 0;
  rlen_ = 0;
  pos_ = pos;
}

bool BinaryStream::fillBuffer() {
  settle();
  if (!wbuf_.empty() && !flush()) return false;
  // Nothing past the length the file had when it was opened: bytes another program appends meanwhile
  // are no part of what the run reads. No larger than the file either: runs over many small files
  // should not zero-fill a big buffer each.
  if (pos_ >= length_) return false;
  const size_t want = static_cast<size_t>(std::min<int64_t>(length_ - pos_, kReadBuffer));
  if (buf_.size() < want) buf_.resize(want);
  ssize_t n;
  do {
    n = pread(fd_, buf_.data(), want, pos_);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    noteEnd(pos_);
    return false;
  }
  rbase_ = pos_;
  rbuf_ = buf_.data();
  rpos_ = 0;
  rlen_ = static_cast<uint32_t>(n);
  return true;
}

bool BinaryStream::readAhead() {
  if (fd_ < 0 || position() >= length_) return false;
  return fillBuffer();
}

size_t BinaryStream::readSlow(void* dst, size_t count) {
  if (fd_ < 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  size_t done = 0;
  while (done < count) {
    if (rpos_ < rlen_) {
      size_t take = std::min(static_cast<size_t>(rlen_ - rpos_), count - done);
      std::memcpy(out + done, rbuf_ + rpos_, take);
      rpos_ += take;
      done += take;
      continue;
    }
    settle();
    if (pos_ >= length_ && wbuf_.empty()) break;
    const size_t rest = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count - done), length_ - pos_));
    if (rest >= kReadBuffer) {
      // Large reads go straight into the caller's memory.
      if (!wbuf_.empty() && !flush()) break;
      ssize_t n = pread(fd_, out + done, rest, pos_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        noteEnd(pos_);
        break;
      }
      done += static_cast<size_t>(n);
      pos_ += n;
      continue;
    }
    if (!fillBuffer()) break;
  }
  return done;
}

std::string BinaryStream::read(size_t count) {
  int64_t avail = std::max<int64_t>(0, length_ - position());
  std::string out(std::min<int64_t>(static_cast<int64_t>(count), avail), '\0');
  size_t got = read(out.data(), out.size());
  out.resize(got);
  return out;
}

size_t BinaryStream::read(void* dst, size_t count) {
  if (count == 0) return 0;
  if (rpos_ + count <= rlen_) {
    std::memcpy(dst, rbuf_ + rpos_, count);
    rpos_ += count;
    return count;
  }
  return readSlow(dst, count);
}

size_t BinaryStream::readAt(int64_t position, void* dst, size_t count) {
  if (fd_ < 0 || position < 0) return 0;
  if (!wbuf_.empty() && !flush()) return 0;
  if (position >= length_) return 0;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), length_ - position));
  auto* out = static_cast<uint8_t*>(dst);
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd_, out + done, count - done, position + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      noteEnd(position + static_cast<int64_t>(done));
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

void BinaryStream::write(const void* src, size_t count) {
  if (fd_ < 0 || count == 0) return;
  settle();
  const auto* in = static_cast<const uint8_t*>(src);
  if (!wbuf_.empty() && pos_ != wStart_ + static_cast<int64_t>(wbuf_.size())) flush();
  if (wbuf_.empty()) {
    wStart_ = pos_;
    // The buffer grows with what is written: an output of a few lines (a table, a small map) never
    // asks for the whole of it, which costs a fresh mapping of pages per file.
    if (wbuf_.capacity() < kWriteBuffer) wbuf_.reserve(std::min(kWriteBuffer, std::max<size_t>(count, 4096)));
  }
  pos_ += static_cast<int64_t>(count);
  length_ = std::max(length_, pos_);
  // The file is written in pieces that begin and end at multiples of the buffer's size, whatever
  // the sizes of the writes: the kernel then keeps a big file's pages in large blocks, which makes
  // writing it markedly faster than in pieces that straddle them.
  while (count > 0) {
    const int64_t end = wStart_ + static_cast<int64_t>(wbuf_.size());
    const size_t room = kWriteBuffer - static_cast<size_t>(end % static_cast<int64_t>(kWriteBuffer));
    if (wbuf_.empty() && room == kWriteBuffer && count >= kWriteBuffer) {
      // Whole aligned pieces go straight from the caller's memory to the file.
      const size_t direct = count - count % kWriteBuffer;
      if (int e = writeAll(fd_, in, direct, end, [this] { return roomMade(); })) noteWriteError(e);
      in += direct;
      count -= direct;
      wStart_ = end + static_cast<int64_t>(direct);
      continue;
    }
    const size_t n = std::min(count, room);
    wbuf_.insert(wbuf_.end(), in, in + n);
    in += n;
    count -= n;
    if (n == room) {
      flush();
      wStart_ = end + static_cast<int64_t>(n);
    }
  }
}

void BinaryStream::writeZeros(int64_t count) {
  static const std::vector<uint8_t> zeros(64 * 1024);
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(zeros.size())));
    write(zeros.data(), n);
    count -= static_cast<int64_t>(n);
  }
}

bool BinaryStream::flush() {
  if (fd_ < 0) return false;
  if (wbuf_.empty()) return !writeError_;
  if (int e = writeAll(fd_, wbuf_.data(), wbuf_.size(), wStart_, [this] { return roomMade(); })) noteWriteError(e);
  wbuf_.clear();
  return !writeError_;
}

void BinaryStream::close() {
  if (fd_ < 0) return;
  flush();
  closeDescriptor();
}

bool BinaryStream::closeDescriptor() {
  if (fd_ < 0) return true;
  // What the stream noted of its file outlives it: an output asks at its finish.
  end_->endedEarly_ = end_->endedEarly();
  if (end_->opened_) end_->closedChange_ = changeOf(*end_->opened_, stampOfDescriptor(fd_));
  end_->fd_ = -1;
  const bool ok = ::close(fd_) == 0;
  fd_ = -1;
  wbuf_.clear();
  rpos_ = 0;
  rlen_ = 0;
  rbuf_ = nullptr;
  buf_.clear();
  buf_.shrink_to_fit();
  return ok;
}

}  // namespace wendrake
