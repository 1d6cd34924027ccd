// Big-endian fields in byte strings, as the Mac's file formats store them. Callers check bounds.
#pragma once

#include <cstdint>
#include <string>

namespace wendrake::bigendian {

inline uint32_t get(const std::string& bytes, uint64_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}
inline uint16_t get16(const std::string& bytes, uint64_t at) { return static_cast<uint16_t>(get(bytes, at, 2)); }
inline uint32_t get32(const std::string& bytes, uint64_t at) { return get(bytes, at, 4); }

inline void put(std::string& bytes, uint64_t at, int size, uint32_t v) {
  for (int i = size - 1; i >= 0; --i, v >>= 8) bytes[at + i] = static_cast<char>(v & 0xFF);
}
inline void append(std::string& bytes, int size, uint32_t v) {
  bytes.resize(bytes.size() + size);
  put(bytes, bytes.size() - size, size, v);
}

}  // namespace wendrake::bigendian
