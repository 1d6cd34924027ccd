// Two TGA readers that share no code with ours, ImageMagick and Pillow (both installed by
// scripts/setup): what each sees in the TGA files we write, as 5-bit red, green and blue values in
// the picture's own orientation, so a test can hold them against the pixels it meant.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bgmfiles.h"

namespace wendrake::test {

inline constexpr const char* kConvert = "/usr/bin/convert";
inline constexpr const char* kPython = "/usr/bin/python3";

// Both readers are installed; a test asserts this first, so a missing one fails instead of passing.
inline void expectIndependentReaders() {
  ASSERT_TRUE(std::filesystem::exists(kConvert)) << "ImageMagick is missing: run scripts/setup";
  ASSERT_TRUE(std::filesystem::exists(kPython)) << "python3 is missing: run scripts/setup";
}

// What a command writes to its standard output; empty when it failed.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[65536];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// Interleaved red, green and blue samples of `bits` bits each (8 or 16, big-endian), brought back
// to 5-bit values.
inline std::vector<uint16_t> fiveBitChannels(const std::string& samples, int bits) {
  std::vector<uint16_t> channels;
  const double top = bits == 16 ? 65535.0 : 255.0;
  for (size_t i = 0; i + bits / 8 <= samples.size(); i += bits / 8) {
    unsigned v = uint8_t(samples[i]);
    if (bits == 16) v = v << 8 | uint8_t(samples[i + 1]);
    channels.push_back(uint16_t(std::lround(v * 31.0 / top)));
  }
  return channels;
}

// The red, green and blue values of a picture's words, row after row from the top.
inline std::vector<uint16_t> channelsOf(const std::vector<uint16_t>& words) {
  std::vector<uint16_t> channels;
  for (uint16_t w : words) {
    channels.push_back((w >> 10) & 31);
    channels.push_back((w >> 5) & 31);
    channels.push_back(w & 31);
  }
  return channels;
}
inline std::vector<uint16_t> channelsOf(const Picture& p) { return channelsOf(p.pixels); }

// What ImageMagick sees in the files (paths joined by blanks), one after the other.
inline std::vector<uint16_t> magickChannels(const std::string& files) {
  return fiveBitChannels(commandOutput("for f in" + files + "; do " + kConvert +
                                       " \"$f\" -auto-orient -alpha off -depth 16 -endian MSB rgb:- || exit 1; done"),
                         16);
}

// What Pillow sees in the files, one after the other.
inline std::vector<uint16_t> pillowChannels(const std::string& files) {
  return fiveBitChannels(
      commandOutput(std::string(kPython) +
                    " -c \"import sys; from PIL import Image\n"
                    "for f in sys.argv[1:]: sys.stdout.buffer.write(Image.open(f).convert('RGB').tobytes())\"" +
                    files),
      8);
}

}  // namespace wendrake::test
