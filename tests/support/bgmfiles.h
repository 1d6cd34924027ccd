// Raster image files built byte by byte for the tests, independently of the code under test, and
// the scripted window every engine test runs against.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/enginecontext.h"
#include "common/filetypes.h"
#include "support/testfiles.h"

namespace wendrake::test {

inline std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
inline std::string le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A pixel range as the engines take it; -1 stands for the picture's own edge.
struct Edges {
  int32_t left, right, top, bottom;
};
inline constexpr Edges kWhole{-1, -1, -1, -1};

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;  // row after row from the top

  uint16_t at(int64_t x, int64_t y) const { return pixels[size_t(y * width + x)]; }
};

// A picture whose words differ in both bytes, so that a wrong byte order or position shows.
inline Picture patterned(int32_t width, int32_t height, uint32_t seed = 1) {
  Picture p{width, height, {}};
  p.pixels.resize(size_t(width) * size_t(height));
  uint32_t v = seed * 2654435761u + 12345u;
  for (auto& px : p.pixels) {
    v = v * 1664525u + 1013904223u;
    px = uint16_t(v >> 16);
  }
  return p;
}

inline std::string pixelBytes(const std::vector<uint16_t>& words, bool bigEndian) {
  std::string out;
  out.reserve(words.size() * 2);
  for (uint16_t w : words) {
    char hi = char(w >> 8), lo = char(w);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// A background map: "MAPI", then 00 02 00 00 (CC2 form) or width x height x 2 (CC3+ form).
inline std::string bgmBytes(const Picture& p, bool cc2) {
  std::string head = "MAPI";
  if (cc2) {
    head += std::string("\0\x02\0\0", 4) + be32(p.width) + be32(p.height);
  } else {
    head += le32(uint32_t(p.width) * uint32_t(p.height) * 2) + le32(p.width) + le32(p.height);
  }
  return head + pixelBytes(p.pixels, cc2);
}

// Engines run against scripted dialogs and a scripted window, with the file kinds registered.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { FileTypes::_Initialize(); }

  std::string put(const std::string& name, const std::string& bytes) {
    writeFile(dir.file(name), bytes);
    return dir.file(name);
  }
  // Answers the open dialog with `input` and the save dialog with `output` (in the order the
  // engine asks).
  void answer(const std::string& input, const std::string& output) {
    dialogs.answer(input);
    dialogs.answer(output);
  }
  const FileRequest& request(size_t i) const { return dialogs.requests.at(i).request; }
  // Dialog i: its kind, texts and action caption ("Select" to open, "Save" to save), filtering
  // nothing out.
  void expectDialog(size_t i, DialogKind kind, const std::string& title, const std::string& prompt) const {
    ASSERT_LT(i, dialogs.requests.size());
    EXPECT_EQ(dialogs.requests[i].kind, kind);
    EXPECT_EQ(request(i).title, title);
    EXPECT_EQ(request(i).prompt, prompt);
    EXPECT_EQ(request(i).actionCaption, kind == DialogKind::SaveFile ? "Save" : "Select");
    EXPECT_EQ(request(i).filter, "special/any");
  }

  TempDir dir;
  ScopedScriptedDialogs dialogs;
  ScriptedContext ctx;
};

}  // namespace wendrake::test
