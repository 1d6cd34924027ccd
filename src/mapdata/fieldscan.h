// The fields of a map data line found all at once. A tile line holds 33 fields of one to three
// characters each: a loop per field that stops at its separator, or at its last digit, guesses wrong
// at nearly every field's end, and each field's search waits for the one before; together that costs
// more than the bytes they read. Here the separators of a whole line are marked in one pass, many
// bytes at a time, and a field of digits is read as one 64-bit word. Reading many bytes at a time, they
// read a few bytes past a text's end: they take only a PaddedText, which has those bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wendrake::fieldscan {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

namespace detail {
// The eight bytes at `p`, the first in the lowest byte; all eight must be readable.
inline uint64_t load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}
}  // namespace detail

// The first eight bytes of a text, the first in the lowest byte; false for a text of fewer.
inline bool firstEight(std::string_view text, uint64_t& word) {
  if (text.size() < 8) return false;
  word = detail::load8(text.data());
  return true;
}

// The bytes a text must have readable after its end for the scans below.
constexpr size_t kPadding = 16;

// A text with kPadding readable bytes behind its end, which the scans below may read. Only a buffer
// that holds those bytes makes one (PaddedCopy, PaddedString), and each part of one is one too, the
// rest of the text and the padding standing behind it: so no text without them reaches the scans.
class PaddedText {
 public:
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  // The `count` bytes from `pos`, which lie in the text.
  PaddedText sub(size_t pos, size_t count) const { return PaddedText(data_ + pos, count); }

 private:
  PaddedText(const char* data, size_t size) : data_(data), size_(size) {}
  template <size_t>
  friend class PaddedCopy;
  friend class PaddedString;

  const char* data_;
  size_t size_;
};

// A padded copy of a text of up to `Capacity` bytes, on the stack, where a line's fields are read
// from: a copy for each line costs less than finding its fields one by one. One readable byte stands
// in front of the text too, so that every word of it has a byte before it.
template <size_t Capacity>
class PaddedCopy {
 public:
  PaddedCopy() { assign({}); }
  // Copies `from`; false, copying nothing, where it is longer than Capacity.
  bool assign(std::string_view from) {
    if (from.size() > Capacity) return false;
    bytes_[0] = 0;
    if (!from.empty()) std::memcpy(bytes_ + 1, from.data(), from.size());
    std::memset(bytes_ + 1 + from.size(), 0, kPadding);
    size_ = from.size();
    return true;
  }
  PaddedText text() const { return PaddedText(bytes_ + 1, size_); }

 private:
  char bytes_[1 + Capacity + kPadding];
  size_t size_ = 0;
};

// A padded copy of a text of any length.
class PaddedString {
 public:
  explicit PaddedString(std::string_view from) : bytes_(from) { bytes_.append(kPadding, '\0'); }
  PaddedText text() const { return PaddedText(bytes_.data(), bytes_.size() - kPadding); }

 private:
  std::string bytes_;
};

// The longest text whose bytes are marked in one go below.
constexpr size_t kMaxMarkedBytes = 255;

// Places in a text of at most kMaxMarkedBytes bytes, one bit each, taken lowest first: taking the
// lowest bit left costs less than looking for the next place from where the last one was, and does not
// wait for it.
class Places {
 public:
  static constexpr size_t kWords = (kMaxMarkedBytes + 1) / 64;
  uint64_t bits[kWords] = {};
  // What take() gives once every place is taken: the text's size.
  size_t none = 0;

  void rewind() {
    word_ = 0;
    left_ = bits[0];
  }
  size_t take() {
    while (!left_) {
      if (++word_ >= kWords) return none;
      left_ = bits[word_];
    }
    const size_t p = word_ * 64 + static_cast<size_t>(std::countr_zero(left_));
    left_ &= left_ - 1;
    return p;
  }
  // Every place, lowest first, into `out` (room for kListRoom); their count. Listed at once, eight
  // places of the text at a time, each eight by one look-up of their marks: no loop stops at a place
  // or guesses where a word of marks runs out. Entries past the count are no places.
  static constexpr size_t kListRoom = kMaxMarkedBytes + 1 + 8;
  size_t list(uint8_t* out) const;
  // Whether the text is not empty, neither begins nor ends at a place, and has no two places side by
  // side.
  bool single() const {
    if (none == 0 || (bits[0] & 1) || (bits[(none - 1) / 64] >> ((none - 1) % 64) & 1)) return false;
    uint64_t adjacent = 0;
    for (size_t k = 0; k < kWords; ++k)
      adjacent |= bits[k] & ((bits[k] >> 1) | (k + 1 < kWords ? bits[k + 1] << 63 : 0));
    return adjacent == 0;
  }

 private:
  size_t word_ = 0;
  uint64_t left_ = 0;
};

// The places 0 to 7 of the bits of each byte value, lowest first, and their count.
struct ByteMarks {
  uint8_t places[256][8];
  uint8_t counts[256];
};
inline constexpr ByteMarks kByteMarks = [] {
  ByteMarks marks{};
  for (unsigned value = 0; value < 256; ++value)
    for (unsigned bit = 0; bit < 8; ++bit)
      if (value >> bit & 1) marks.places[value][marks.counts[value]++] = static_cast<uint8_t>(bit);
  return marks;
}();

inline size_t Places::list(uint8_t* out) const {
  size_t n = 0;
  for (size_t at = 0; at < none; at += 8) {
    const unsigned marks = static_cast<unsigned>(bits[at / 64] >> (at % 64)) & 0xFF;
    // Places below 256 take a byte each, and adding the chunk's start to each of eight carries into
    // none of the others.
    uint64_t places;
    std::memcpy(&places, kByteMarks.places[marks], 8);
    places += kOnes * at;
    std::memcpy(out + n, &places, 8);
    n += kByteMarks.counts[marks];
  }
  return n;
}

// The places of the bytes equal to `a` or `b` in `text` (at most kMaxMarkedBytes long), worked out
// eight at a time in plain 64-bit words.
inline Places separatorPlacesByWords(PaddedText text, char a, char b) {
  Places places;
  places.none = text.size();
  const uint64_t fillA = kOnes * static_cast<uint8_t>(a), fillB = kOnes * static_cast<uint8_t>(b);
  for (size_t at = 0; at < text.size(); at += 8) {
    const uint64_t w = detail::load8(text.data() + at);
    // The high bit of each byte that equals a or b, and of no other.
    const uint64_t xa = w ^ fillA, xb = w ^ fillB;
    const uint64_t marks = (~(((xa & ~kHighs) + ~kHighs) | xa) | ~(((xb & ~kHighs) + ~kHighs) | xb)) & kHighs;
    // One bit per byte: byte i's high bit goes to bit i of the top byte.
    uint64_t byteBits = ((marks >> 7) * 0x0102040810204080ull) >> 56;
    if (text.size() - at < 8) byteBits &= (uint64_t{1} << (text.size() - at)) - 1;
    places.bits[at / 64] |= byteBits << (at % 64);
  }
  places.rewind();
  return places;
}

// The same, sixteen bytes at a time where the processor compares them in one go.
inline Places separatorPlaces(PaddedText text, char a, char b) {
#if defined(__SSE2__)
  Places places;
  places.none = text.size();
  const __m128i fillA = _mm_set1_epi8(a), fillB = _mm_set1_epi8(b);
  for (size_t at = 0; at < text.size(); at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    uint64_t byteBits =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, fillA), _mm_cmpeq_epi8(v, fillB))));
    if (text.size() - at < 16) byteBits &= (uint64_t{1} << (text.size() - at)) - 1;
    places.bits[at / 64] |= byteBits << (at % 64);
  }
  places.rewind();
  return places;
#else
  return separatorPlacesByWords(text, a, b);
#endif
}

// A word of a text. Unlike a string_view it is not cleared when made, so an array of them for a
// line's words costs nothing before they are found.
struct Word {
  const char* data;
  size_t size;
  std::string_view view() const { return {data, size}; }
};

// The first `count` words of a text (runs of bytes other than `a` and `b`), as NextWord takes them
// one after the other, into `words`; empty ones at the text's end where it has fewer. The text as for
// separatorPlaces. Where each word begins and ends is marked for all of them at once.
inline void firstWords(PaddedText text, char a, char b, size_t count, Word* words) {
  const Places separators = separatorPlaces(text, a, b);
  // Where words stand one separator apart, with none before the first or behind the last, as in every
  // line the games write, each word runs from behind one listed separator to the next: no loop looks
  // for the words' starts and ends one by one.
  if (separators.single()) {
    uint8_t places[Places::kListRoom];
    const size_t listed = separators.list(places);
    places[listed] = static_cast<uint8_t>(text.size());
    const size_t found = std::min(count, listed + 1);
    size_t from = 0;
    for (size_t i = 0; i < found; ++i) {
      words[i] = Word{text.data() + from, places[i] - from};
      from = places[i] + size_t{1};
    }
    for (size_t i = found; i < count; ++i) words[i] = Word{text.data() + text.size(), 0};
    return;
  }
  uint16_t starts[kMaxMarkedBytes + 1], ends[kMaxMarkedBytes + 2];
  size_t startCount = 0, endCount = 0;
  uint64_t before = ~uint64_t{0};  // before the text: a separator
  for (size_t k = 0; k < Places::kWords && k * 64 <= text.size(); ++k) {
    // Bytes past the text count as separators, so a word reaching its end ends there.
    const size_t from = k * 64;
    const uint64_t past = from + 64 <= text.size() ? 0 : ~uint64_t{0} << (text.size() - from);
    const uint64_t sep = separators.bits[k] | past;
    const uint64_t sepBefore = (sep << 1) | (before >> 63);
    for (uint64_t bits = ~sep & sepBefore; bits; bits &= bits - 1)
      starts[startCount++] = static_cast<uint16_t>(from + static_cast<size_t>(std::countr_zero(bits)));
    for (uint64_t bits = sep & ~sepBefore; bits; bits &= bits - 1)
      ends[endCount++] = static_cast<uint16_t>(from + static_cast<size_t>(std::countr_zero(bits)));
    before = sep;
  }
  for (size_t i = 0; i < count; ++i)
    words[i] = i < startCount ? Word{text.data() + starts[i], static_cast<size_t>(ends[i] - starts[i])}
                              : Word{text.data() + text.size(), 0};
}

// The bytes of `field` (1 to 3, as nearly every field of a tile line) as digits less '0', the last in the
// top byte and zeros below the first, so that the digits of many fields add up byte by byte without a
// carry and are weighed once. Without a branch, for fields read one after the other: the high bit of a
// byte is set in `marks` where one of them is no digit. A field of any size may be given, but one
// outside 1 to 3 gives no digits, and the caller must tell it apart.
inline uint32_t alignedDigitsMarked(PaddedText field, uint32_t& marks) {
  const size_t n = field.size();
  uint32_t w;
  std::memcpy(&w, field.data(), 4);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  // A byte below '0' borrows only from the bytes after it, a byte of no digit sets its high bit here or
  // in the sum below, and the bytes behind the field leave at the top.
  const uint32_t d = (w - 0x30303030u) << ((32 - 8 * n) & 31);
  marks |= (d | (d + 0x76767676u)) & 0x80808080u;
  return d;
}
// Whether the bytes of `field` (1 to 3) are all digits; `digits` gets them aligned where they are.
inline bool alignedDigits(PaddedText field, uint32_t& digits) {
  uint32_t marks = 0;
  const uint32_t d = alignedDigitsMarked(field, marks);
  if (marks != 0) return false;
  digits = d;
  return true;
}
// The value of aligned digits, or of the byte-wise sum of such digits.
inline uint32_t alignedValue(uint32_t digits) {
  return ((digits >> 8) & 0xFF) * 100 + ((digits >> 16) & 0xFF) * 10 + (digits >> 24);
}
// Whether the bytes of `field` (1 to 3) are all digits; their value in `value` where they are.
inline bool fewDigits(PaddedText field, uint32_t& value) {
  uint32_t digits;
  if (!alignedDigits(field, digits)) return false;
  value = alignedValue(digits);
  return true;
}

// Whether the first `n` (1 to 7) of the eight bytes `word` holds, the first in its lowest byte, are all
// digits; their value in `value` where they are.
inline bool shortDigitsOf(uint64_t word, size_t n, uint32_t& value) {
  const unsigned shift = static_cast<unsigned>(8 * (8 - n));
  // The digits moved to the top, the bytes below them filled with '0': eight digits with leading zeros.
  const uint64_t w = (word << shift) | (0x3030303030303030ull >> (64 - shift));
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
// Whether the bytes of `field` (1 to 7) are all digits; their value in `value` where they are.
inline bool shortDigits(PaddedText field, uint32_t& value) {
  return shortDigitsOf(detail::load8(field.data()), field.size(), value);
}

}  // namespace wendrake::fieldscan
