// Buffered binary stream over one file with an explicit byte order.
//
// Reads and writes go through one in-memory buffer, so reading a file value by value costs no
// system call per value. A read at the end of the file returns fewer bytes (an integer read there
// fills the missing bytes with zero); the caller decides what a short read means. A reader never
// reads past the length its file had when it was opened: what another program appends meanwhile is
// not read, so a reader's loop until eof() ends however long the file grows. A file cut short
// meanwhile ends where it now ends: no read hands out a byte it did not read, eof() holds there, and
// endedEarly() says so.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/readablefile.h"

namespace wendrake {

// What an input became while a run read it. Any change but None degrades a result alike; the kinds
// tell the user what happened, since only some of them are a rewrite.
enum class InputChange {
  None,         // it is still the file that was opened, as it was
  EndedEarly,   // it ended before the length it had when it was opened (cut short, or unreadable)
  Contents,     // it was written: its length grew, or its bytes' hash differs where it was compared
  Modified,     // its modification time moved at the same length: written, or its time set (touch)
  Replaced,     // its name names another file now, or nothing: replaced, moved or removed
  Permissions,  // only its permissions, owner or group changed
  Attributes,   // only its change time moved: its permissions, owner, links or attributes were touched
};

// What a reader notes of its file, kept apart so that it outlives the stream: an output asks its
// inputs at its finish, and an input may be closed before.
class InputState {
 public:
  // The path the stream was opened with.
  const std::string& path() const { return path_; }
  // Looks at the file again: through the descriptor while the stream is open, and at the name it was
  // opened under, which must still name the same file, unchanged. With `compareBytes`, an input whose
  // bytes were noted (BinaryStream::keepContentCheck) is read again under its name, and a 64-bit hash
  // of its bytes compared with the one noted: a rewrite that gives the same hash goes unseen.
  InputChange change(bool compareBytes = false) const;
  bool endedEarly() const;
  // The stamp the file had when it was opened; nothing where it could not be looked at.
  const std::optional<FileStamp>& openedStamp() const { return opened_; }
  // Whether the file open as `fd` (the same file, reached another way) still holds the bytes noted
  // when it was opened (BinaryStream::keepContentCheck), told by their 64-bit hash; nothing where none
  // were noted. Where `length` is given, the file is that long now and holds zeros behind those bytes
  // (read and looked at each): the room a copy over it in place took by lengthening it, which is no
  // change of what it held.
  std::optional<bool> sameBytesIn(int fd, std::optional<int64_t> length = std::nullopt) const;
  // Whether its bytes were noted (by their hash) when it was opened.
  bool notedBytes() const { return contentHash_.has_value(); }

 private:
  friend class BinaryStream;
  int fd_ = -1;  // -1 once the stream is closed
  std::string path_;
  int64_t openedLength_ = 0;
  std::optional<FileStamp> opened_;
  bool endedEarly_ = false;
  InputChange closedChange_ = InputChange::None;  // what the descriptor showed when it was closed
  std::optional<uint64_t> contentHash_;           // of the bytes up to openedLength_, where noted
};

// Whether the open file `fd` holds only zeros from `from` up to `to`; false where they cannot all be
// read.
bool holdsOnlyZeros(int fd, int64_t from, int64_t to);

class BinaryStream {
 public:
  // Opens an existing regular file (or a link to one); nullptr when it cannot be opened, with the
  // reason in `problem` where given. A pipe or device is refused without waiting on it.
  static std::unique_ptr<BinaryStream> openForReading(const std::string& path, FileProblem* problem = nullptr);
  static std::unique_ptr<BinaryStream> openForReadWrite(const std::string& path);

  virtual ~BinaryStream();
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  // Big-endian is the CC2 form's order, little-endian the later games'.
  void setLittleEndian(bool little) {
    little_ = little;
    swap16_ = little_ == (std::endian::native == std::endian::little) ? 0 : 8;
  }
  bool littleEndian() const { return little_; }

  int64_t position() const { return rlen_ ? rbase_ + static_cast<int64_t>(rpos_) : pos_; }
  void setPosition(int64_t pos);
  // The length the file had when it was opened; once a read found the file ending before it, the
  // length at which it ended.
  int64_t length() const { return length_; }
  // Whether no further byte can be read. Where the buffer holds no byte at the position, the stream
  // reads ahead to know: a file cut short since it was opened ends where it now ends (noted as
  // endedEarly()), so a reader never takes bytes it did not read for bytes of the file.
  bool eof() { return rpos_ < rlen_ ? false : !readAhead(); }
  // Whether the file ended before the length it had when it was opened: a read returned fewer bytes
  // than asked before that length (another program cut it short, or it could not be read), or the
  // file is shorter now. What was read up to then stays valid; reads past it return nothing.
  bool endedEarly() const;
  // Whether the file is still the one opened, as it was (see InputState::change).
  InputChange change() const { return end_->change(); }
  // What the stream notes of its file, for an output to ask at its finish.
  std::shared_ptr<const InputState> inputState() const { return end_; }
  // For an input whose result is to take its own place (a text converted where it stands): where the
  // file was written so recently that a rewrite of the same length could leave its times as they are
  // (a file system of whole-second times, written within the last seconds), its bytes are noted now
  // as a 64-bit hash, and the output's finish compares it with the hash of what stands under the name
  // then (a rewrite whose bytes give the same hash goes unseen). That costs one read
  // of the file where it is so recent, and nothing where its times are fine or old.
  void keepContentCheck();
  // The path the stream was opened with.
  const std::string& path() const { return path_; }
  // True once a write or a flush failed (disk full, I/O error).
  bool writeError() const { return writeError_; }

  uint8_t readUInt8() {
    if (rpos_ < rlen_) return rbuf_[rpos_++];
    uint8_t v = 0;
    readSlow(&v, 1);
    return v;
  }
  int8_t readInt8() { return static_cast<int8_t>(readUInt8()); }
  uint16_t readUInt16() {
    size_t at = rpos_;
    uint16_t v;
    if (at + 2 <= rlen_) [[likely]] {
      std::memcpy(&v, rbuf_ + at, 2);
      rpos_ = at + 2;
    } else {
      readRaw(reinterpret_cast<uint8_t*>(&v), 2);
    }
    return fromFile(v);
  }
  int16_t readInt16() { return static_cast<int16_t>(readUInt16()); }
  uint32_t readUInt32() {
    size_t at = rpos_;
    uint32_t v;
    if (at + 4 <= rlen_) [[likely]] {
      std::memcpy(&v, rbuf_ + at, 4);
      rpos_ = at + 4;
    } else {
      readRaw(reinterpret_cast<uint8_t*>(&v), 4);
    }
    return fromFile(v);
  }
  int32_t readInt32() { return static_cast<int32_t>(readUInt32()); }

  // Reads up to `count` bytes; fewer at the end of the file.
  std::string read(size_t count);
  // Bulk read into memory; returns the number of bytes read.
  size_t read(void* dst, size_t count);
  // Reads up to `count` bytes at `position` straight from the file, past the buffer and without
  // moving the stream's position: for small reads scattered over a large file, where refilling
  // the buffer at each place would read far more than is used. Fewer bytes at the end of the
  // file, none at a negative position.
  size_t readAt(int64_t position, void* dst, size_t count);

  void writeUInt8(uint8_t v) { write(&v, 1); }
  void writeInt8(int8_t v) { writeUInt8(static_cast<uint8_t>(v)); }
  void writeUInt16(uint16_t v) {
    v = fromFile(v);  // the swap is its own inverse
    write(&v, 2);
  }
  void writeInt16(int16_t v) { writeUInt16(static_cast<uint16_t>(v)); }
  void writeUInt32(uint32_t v) {
    v = fromFile(v);
    write(&v, 4);
  }
  void writeInt32(int32_t v) { writeUInt32(static_cast<uint32_t>(v)); }
  void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
  void write(const void* src, size_t count);
  // Writes `count` zero bytes (nothing for a count of 0 or less): the place of data that is missing.
  void writeZeros(int64_t count);

  // Writes pending bytes to the file.
  bool flush();
  // Whether every byte written so far reached the file: none waits to be written, and no write failed.
  bool allWritten() const { return wbuf_.empty() && !writeError_; }
  // The system's error number of the first write that failed; 0 when none did.
  int writeErrno() const { return writeErrno_; }
  // Closes the stream, writing what is pending. An output that is not finished is given up.
  virtual void close();
  bool isOpen() const { return fd_ >= 0; }

 protected:
  BinaryStream(int fd, int64_t length, std::string path, std::optional<FileStamp> stamp = std::nullopt);
  int descriptor() const { return fd_; }
  // Closes the descriptor without writing what is pending; false when the system reported an error
  // on closing (a delayed write that failed).
  bool closeDescriptor();
  // Where a write finds the disk or the quota full: whether room was made since, so the write is
  // tried again. None is, unless the stream's owner frees some (a set finishes its waiting files).
  virtual bool roomMade() { return false; }

 private:
  // Notes that a read at `at` found the file ending there (or failing) before its opened length.
  void noteEnd(int64_t at);
  void noteWriteError(int error) {
    if (!writeError_) writeErrno_ = error;
    writeError_ = true;
  }
  // Turns a value as it lies in the file into the host's order (and back).
  // A 16-bit swap is a rotation by 8, so it needs no branch: the hot loops read 16-bit pixels.
  uint16_t fromFile(uint16_t v) const { return std::rotl(v, swap16_); }
  uint32_t fromFile(uint32_t v) const {
    return (little_ == (std::endian::native == std::endian::little)) ? v : __builtin_bswap32(v);
  }
  void readRaw(uint8_t* dst, size_t count) {
    if (rpos_ + count <= rlen_) {
      std::memcpy(dst, rbuf_ + rpos_, count);
      rpos_ += count;
      return;
    }
    size_t got = readSlow(dst, count);
    if (got < count) std::memset(dst + got, 0, count - got);
  }
  size_t readSlow(void* dst, size_t count);
  bool fillBuffer();
  // Fills the buffer at the position where the file has a byte there; false at its end.
  bool readAhead();
  // Leaves the read buffer: the position moves back into pos_.
  void settle() {
    if (rlen_) {
      pos_ = rbase_ + static_cast<int64_t>(rpos_);
      rpos_ = 0;
      rlen_ = 0;
    }
  }

  int fd_ = -1;
  bool little_ = false;
  int swap16_ = std::endian::native == std::endian::little ? 8 : 0;
  // The position while no read buffer is active; while one is, it is rbase_ + rpos_.
  int64_t pos_ = 0;
  int64_t length_ = 0;
  bool writeError_ = false;
  int writeErrno_ = 0;
  std::string path_;
  std::shared_ptr<InputState> end_;

  // Read buffer: rbuf_[0, rlen_) holds the file's bytes from offset rbase_; rpos_ is the position
  // in it. Offset and length have distinct integer types so that the compiler keeps the length and
  // the buffer pointer in registers while a caller reads value by value.
  std::vector<uint8_t> buf_;
  const uint8_t* rbuf_ = nullptr;
  size_t rpos_ = 0;
  uint32_t rlen_ = 0;
  int64_t rbase_ = 0;

  // Write buffer: bytes that belong at [wStart_, wStart_ + wbuf_.size()).
  std::vector<uint8_t> wbuf_;
  int64_t wStart_ = 0;

};

}  // namespace wendrake
