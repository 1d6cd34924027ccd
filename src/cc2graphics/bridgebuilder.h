// The bridge builder: a new CC2 bridge file from one or two 16-bit TGA images, image #1 the blown
// bridge and image #2 the "Bailey Bridge", each placed on the map by its upper-left corner.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// What the bridge builder window keeps between its actions; index 0 is image #1, index 1 image #2.
struct BridgeState {
  std::array<std::optional<FileItem>, 2> ImgF;  // the TGA chosen for the image; none: no image
  int32_t NumberOfImages = 1;                    // 1 or 2 (0 with no row of the list selected)
  std::array<int32_t, 2> ImgX0{};                // upper-left corner in map pixels, never negative
  std::array<int32_t, 2> ImgY0{};
  std::array<int32_t, 2> ImgWidth{};             // from the TGA header
  std::array<int32_t, 2> ImgHeight{};
};

// The bridge builder window's controls that the engines write: per image its status text and its
// two size texts.
struct BridgeImageTexts {
  const char* status;
  const char* width;
  const char* height;
};
inline constexpr std::array<BridgeImageTexts, 2> kBridgeImageTexts{{
    {"StaticText1", "StaticTextWidth1", "StaticTextHeight1"},
    {"StaticText2", "StaticTextWidth2", "StaticTextHeight2"},
}};

// Lets the user pick the TGA of image `n` + 1 and shows its path and the size its header names. A
// file too short to name a width and a height counts as none; what else makes it unusable is found
// when the bridge file is saved.
void GetMyTARGAfile(EngineContext& ctx, BridgeState& state, int32_t n);

// A position as typed into a field: the number the text begins with, whole, 0 when there is none
// or it is negative.
int32_t bridgePosition(const std::string& text);

// Writes the bridge file: checks the images chosen, runs `adjustEditFields` (which takes the typed
// positions into the state), checks every image (readable, a 16-bit TGA, all its pixels present),
// asks for the new file's name and writes the header, one entry per image and the images.
void SaveNewBridgeFile(EngineContext& ctx, BridgeState& state, const std::function<void()>& adjustEditFields);

}  // namespace wendrake
