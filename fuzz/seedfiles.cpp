/*
 * Builds small seed files through the project's own writers, or by hand where the layout is plain.
 * mapDataFile writes its lines through MapDataWriter with the chosen line ends, and rasterFile
 * writes a header and then one word per pixel. sidecarFile lays out an AppleDouble header, its
 * descriptors and then the entries' bytes in the same order. forkWithStri fills a ResourceFork
 * with a 'stri' resource and a 'vers' resource.
 */
#include "seedfiles.h"

#include "harness.h"
#include "mapdata/mapdatafile.h"
#include "platform/macres/appledouble.h"
#include "platform/macres/resourcefork.h"
#include "utilities/stridata.h"

namespace wendrake::fuzz {

std::string mapDataFile(int32_t form, int32_t eol, int32_t width, int32_t height,
                        const std::vector<std::string>& afterTiles) {
  return writtenBy([&](BinaryStream& stream) {
    MapDataWriter out(stream, eol);
    out.writeLine(mapHeaderLine(form, "41 seed map"));
    // Form 3 has one more line after the header and two "0" lines after the sizes.
    if (form == 3) out.writeLine("first extra");
    out.writeLine(sizeLineX(width));
    out.writeLine(sizeLineY(height));
    if (form == 3) {
      out.writeLine("0");
      out.writeLine("0");
    }
    out.writeLine("Index\tElements\tHeights");
    out.writeLine("&");
    // Taking the product in 64 bits keeps large sizes from overflowing int32.
    for (int64_t i = 0; i < int64_t{width} * height; ++i) {
      std::string body;
      // Sixteen element values 0 to 10, then the heights 0 to 39: one for form 2, sixteen
      // otherwise. Tile 3 has elements 3 to 10, then 0 to 7.
      for (int e = 0; e < 16; ++e) body += "\t" + std::to_string((i + e) % 11);
      for (int h = 0; h < (form == 2 ? 1 : 16); ++h) body += "\t" + std::to_string((i * 7 + h) % 40);
      out.writeTileLine(i, body);
    }
    out.writeLine("#");
    for (const std::string& line : afterTiles) out.writeLine(line);
  });
}

std::string rasterFile(raster::Member member, raster::Form form, int32_t width, int32_t height) {
  return writtenBy([&](BinaryStream& out) {
    raster::writeHeader(out, member, form, width, height);
    uint16_t word = 0x1234;
    for (int64_t i = 0; i < int64_t{width} * height; ++i) {
      out.writeUInt16(word);
      // 0x1234 becomes 0x354D: times 31 is 0x2344C, plus 0x0101 is 0x2354D, cut to 16 bits.
      word = static_cast<uint16_t>(word * 31 + 0x0101);
    }
  });
}

std::string sidecarFile(const std::vector<std::pair<uint32_t, std::string>>& entries) {
  // Appends v as four big-endian bytes.
  auto put32 = [](std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  };
  std::string head;
  put32(head, appledouble::kMagic);
  put32(head, 0x00020000);  // version 2
  // Sixteen zero bytes, then the entry count as a big-endian 16-bit number.
  head += std::string(16, '\0');
  head += static_cast<char>(entries.size() >> 8);
  head += static_cast<char>(entries.size() & 0xFF);
  std::string body;
  // The first entry's bytes start right after the header and every descriptor. With sizes 5 and 3,
  // the offsets are that sum and that sum plus 5.
  uint32_t offset = static_cast<uint32_t>(appledouble::kHeaderSize + entries.size() * appledouble::kDescriptorSize);
  for (const auto& [id, bytes] : entries) {
    put32(head, id);
    put32(head, offset);
    put32(head, static_cast<uint32_t>(bytes.size()));
    offset += static_cast<uint32_t>(bytes.size());
    body += bytes;
  }
  return head + body;
}

std::string forkWithStri(const std::vector<std::string>& rows) {
  ResourceFork fork;
  fork.add(BuildStriData(rows), kStriType, kStriResourceID, kStriResourceName);
  fork.add("\x01\x02", "vers", 1, "");
  // Yields an empty string when the fork cannot be built.
  return fork.build().value_or("");
}

}  // namespace wendrake::fuzz
