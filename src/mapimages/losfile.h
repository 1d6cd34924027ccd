// The line-of-sight (LOS) file: for every deployment tile of a map, four records of one bit per
// deployment tile. It has no header, tag or size field, so byte order plays no part and its layout
// follows from the map's size alone:
//
//   grid         Round(width / 120) x Round(height / 120) deployment tiles, N in all, row-major
//   record       Ceil(N / 8) bytes; bit u (tile u) is bit u mod 8 of byte u div 8, spare bits 0
//   body         the four records of tile 0, then of tile 1, ...: 4 x N records
//   trailer      "*Veln's Wendrake" after the body of every file we write; ignored when read
//
// Cropping keeps the tiles of whole deployment columns and rows: the output's grid is the kept
// tiles, and each kept tile's records keep only the bits of the kept tiles, in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wendrake::los {

inline constexpr int64_t kTilePixels = 120;  // a deployment tile: 3 x 3 elevation tiles of 40 pixels
inline constexpr int kRecordsPerTile = 4;
inline const std::string kTrailer = "*Veln's Wendrake";

// Bytes of a record of `tiles` bits.
inline int64_t recordLength(int64_t tiles) { return tiles > 0 ? (tiles + 7) / 8 : 0; }

// A crop of a map's LOS file: the grid of the map and the kept deployment columns and rows (0-based,
// inclusive), from the map's size in pixels and the kept rectangle's inclusive pixel range (-1 for
// no limit on a side). A deployment column is kept when its middle elevation-tile column lies in the
// range; the kept ranges may reach past the grid (then fewer tiles are found than counted).
struct Crop {
  int64_t columns = 0, rows = 0;             // C, R
  int64_t firstColumn = 0, lastColumn = -1;  // c1, c2
  int64_t firstRow = 0, lastRow = -1;        // r1, r2

  int64_t tiles() const { return columns * rows; }  // N
  int64_t recordLength() const { return los::recordLength(tiles()); }
  // N': the tiles the kept ranges count, none for an empty range.
  int64_t keptTiles() const;
  int64_t keptRecordLength() const { return los::recordLength(keptTiles()); }
  // E: the bytes of the output's body. The kept ranges come from the caller unchecked, and for the
  // widest of them E reaches about 2^100: it is held in 128 bits.
  unsigned __int128 expectedBytes() const {
    return static_cast<unsigned __int128>(keptTiles()) * kRecordsPerTile * static_cast<uint64_t>(keptRecordLength());
  }
  bool keeps(int64_t tile) const;
  // The kept tiles that lie in the grid with an index below `tile`: the bits a record's first
  // tile / 8 bytes give a new record. keptTilesBefore(tiles()) is every kept tile of the grid.
  int64_t keptTilesBefore(int64_t tile) const;
  // The index of the last kept tile of the grid; -1 when no kept tile lies in it.
  int64_t lastKeptTile() const;
};
// A byte count as plain decimal digits.
std::string decimalBytes(unsigned __int128 bytes);
Crop cropFor(int32_t widthPx, int32_t heightPx, int32_t left, int32_t right, int32_t top, int32_t bottom);

// Makes a kept tile's new record from one of its input records: the bits of the kept tiles that
// lie in the grid, in tile order, least significant bit first, the last byte's spare bits 0.
// `record` holds `size` bytes; bits past them count as 0.
void keepBits(const Crop& crop, const uint8_t* record, size_t size, std::vector<uint8_t>& kept);

}  // namespace wendrake::los
