// Buffered binary stream over one file with an explicit byte order.
//
// Reads and writes go through one in-memory buffer, so reading a file value by value costs no
// system call per value. A read at the end of the file returns fewer bytes (an integer read there
// fills the missing bytes with zero); the caller decides what a short read means.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/readablefile.h"

namespace wendrake {

class BinaryStream {
 public:
  // Opens an existing regular file (or a link to one); nullptr when it cannot be opened, with the
  // reason in `problem` where given. A pipe or device is refused without waiting on it.
  static std::unique_ptr<BinaryStream> openForReading(const std::string& path, FileProblem* problem = nullptr);
  static std::unique_ptr<BinaryStream> openForReadWrite(const std::string& path);
  // A new output: written to a temporary file beside `finalPath` and renamed into place by
  // commit(). Given up without commit, the temporary file is removed and an existing file of the
  // final name stays untouched. `macType`/`macCreator` are stamped when the file is committed; a
  // replaced file's permissions carry over to its successor, and so do its Mac type and creator
  // when both codes are empty. A name that is a link replaces the file the link names, through a
  // temporary file beside that file, and the link stays; a link to nothing is refused. nullptr when
  // the output cannot be created, with the reason in `problem` where given.
  static std::unique_ptr<BinaryStream> createOutput(const std::string& finalPath, const std::string& macType,
                                                    const std::string& macCreator, FileProblem* problem = nullptr);

  ~BinaryStream();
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
  int64_t length() const { return length_; }
  bool eof() const { return rpos_ < rlen_ ? false : position() >= length_; }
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
  // Finishes an output created by createOutput: flushes, stamps the kind and renames the temporary
  // file into place. A file that replaces another reaches the disk before the rename, and the
  // rename before commit returns, so a crash right after the run leaves the old file or the new one,
  // never an empty one. Returns false (and removes the temporary file) when anything failed. For
  // other streams it is the same as close().
  bool commit();
  // Ends an output whose run stopped early. The partial result stays only where no file stood when
  // the output was created; an existing file of the name (the input itself, say) is never replaced
  // by it. Returns true when the partial result was kept.
  bool commitPartial();
  // Whether a file of the output's name existed when the output was created.
  bool replacesExisting() const { return replaces_; }
  // The path an output is renamed to (the file a link names, for a link); empty for other streams.
  const std::string& targetPath() const { return finalPath_; }
  // Closes the stream. An output that was not committed is given up.
  void close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  BinaryStream(int fd, int64_t length);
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

  // Set for outputs that are renamed into place on commit.
  std::string tempPath_;
  std::string finalPath_;
  std::string macType_;
  std::string macCreator_;
  bool replaces_ = false;
};

}  // namespace wendrake
