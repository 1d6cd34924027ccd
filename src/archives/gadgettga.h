// The gadget archives and TGA image sets: a CC2 or CC3 gadget archive unpacked into a folder of
// 16-bit TGA images named by their ids and places, and such a folder built back into an archive.
//
// Both run for the gadget tool window and reach its controls by name: the extraction reads the
// numbering gap from EditField1 (its position) and PopupMenu1 (its size, row + 1); both drive
// ProgressBar1 and the status text StaticText3, which share one place of the window.
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

namespace gadget {
inline constexpr const char* kProgressBar = "ProgressBar1";
inline constexpr const char* kStatusText = "StaticText3";
inline constexpr const char* kGapPositionField = "EditField1";
inline constexpr const char* kGapSizeList = "PopupMenu1";
}  // namespace gadget

// Unpacks a gadget archive of `version` (2 CC2, big-endian; 3 CC3, little-endian) into a folder:
// every entry as prefix-id-number.tga, numbers from 0 in directory order, raised by the gap size
// from the gap position on.
void CC2GadgetExtract(EngineContext& ctx, int32_t version);

// Builds a gadget archive of `version` from a folder's gadget images, in the order of their running
// numbers; numbers no file carries leave no entry.
void CC2GadgetRebuild(EngineContext& ctx, int32_t version);

}  // namespace wendrake
