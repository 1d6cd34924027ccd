// Short fields of map data lines taken eight bytes at a time. Tile lines hold 33 fields of one to
// three characters each: a loop per field that stops at its separator, or at its last digit, guesses
// wrong at nearly every field's end, which costs more than the bytes it reads. These take a field's
// end and value from one 64-bit word instead. Each needs eight readable bytes at `p`.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string_view>

namespace wendrake::fieldscan {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The eight bytes at `p`, the first in the lowest byte.
inline uint64_t load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// A word whose lowest set bit marks the first byte of `w` equal to `c` (bits above it may be set
// wrongly); 0 where none is.
inline uint64_t bytesEqual(uint64_t w, char c) {
  const uint64_t x = w ^ (kOnes * static_cast<uint8_t>(c));
  return (x - kOnes) & ~x & kHighs;
}

// The offset of the first byte marked in a word of bytesEqual (or several of them or-ed), 8 for none.
inline size_t firstMarked(uint64_t marks) { return marks ? static_cast<size_t>(std::countr_zero(marks)) / 8 : 8; }

// The offset of the first of the eight bytes at `p` that is `sep`; 8 where none is.
inline size_t separatorAt(const char* p, char sep) { return firstMarked(bytesEqual(load8(p), sep)); }

// The places of the bytes equal to `a` or `b` in a text of up to kMaxBytes bytes, one bit each, worked
// out for all of them at once: a field's end is then the next bit, not a search that depends on where
// the field before it ended.
class SeparatorMask {
 public:
  static constexpr size_t kMaxBytes = 256;
  // `text` is at most kMaxBytes long, with eight readable bytes from each of its bytes on (padded).
  SeparatorMask(std::string_view text, char a, char b) : size_(text.size()) {
    for (size_t at = 0; at < size_; at += 8) {
      const uint64_t w = load8(text.data() + at);
      const uint64_t marks = exactlyEqual(w, a) | exactlyEqual(w, b);
      // One bit per byte: byte i's high bit goes to bit i of the top byte.
      uint64_t byteBits = ((marks >> 7) * 0x0102040810204080ull) >> 56;
      if (size_ - at < 8) byteBits &= (uint64_t{1} << (size_ - at)) - 1;
      bits_[at / 64] |= byteBits << (at % 64);
    }
    left_ = bits_[0];
  }
  // The marked bytes in order, each once: the next one not taken yet; the text's size where none is
  // left. Taking the lowest bit left costs less than looking for the first one after a place.
  size_t takeNext() {
    while (!left_) {
      if (++word_ >= kMaxBytes / 64) return size_;
      left_ = bits_[word_];
    }
    const size_t p = word_ * 64 + static_cast<size_t>(std::countr_zero(left_));
    left_ &= left_ - 1;
    return p;
  }
  // The first marked byte at or after `from`; the text's size where none is.
  size_t nextMarked(size_t from) const { return next(from, 0); }
  // The first byte at or after `from` that is not marked; the text's size where none is.
  size_t nextUnmarked(size_t from) const { return next(from, ~uint64_t{0}); }

 private:
  // The high bit of each byte of `w` that equals `c`, and of no other.
  static uint64_t exactlyEqual(uint64_t w, char c) {
    const uint64_t x = w ^ (kOnes * static_cast<uint8_t>(c));
    return ~(((x & ~kHighs) + ~kHighs) | x) & kHighs;
  }
  size_t next(size_t from, uint64_t flip) const {
    for (size_t word = from / 64; from < size_; word = from / 64) {
      const uint64_t bits = (bits_[word] ^ flip) & (~uint64_t{0} << (from % 64));
      if (bits) return std::min(size_, word * 64 + static_cast<size_t>(std::countr_zero(bits)));
      from = (word + 1) * 64;
    }
    return size_;
  }

  uint64_t bits_[kMaxBytes / 64] = {};
  size_t size_;
  size_t word_ = 0;     // for takeNext: the word of the marks not taken yet
  uint64_t left_ = 0;   // and those of its marks
};

// Whether the `n` bytes at `p` (1 to 7) are all digits; their value in `value` where they are.
inline bool shortDigits(const char* p, size_t n, uint32_t& value) {
  const unsigned shift = static_cast<unsigned>(8 * (8 - n));
  // The digits moved to the top, the bytes below them filled with '0': eight digits with leading zeros.
  const uint64_t w = (load8(p) << shift) | (0x3030303030303030ull >> (64 - shift));
  if (((w & 0xF0F0F0F0F0F0F0F0ull) | (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
      0x3333333333333333ull)
    return false;
  uint64_t v = w - 0x3030303030303030ull;
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace wendrake::fieldscan
