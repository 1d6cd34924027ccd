// The scenario conversion behind the map window's five scenario buttons: any supported scenario
// form in (recognised from its bytes), a CC2 scenario file or a WaR/TLD BTD text file out, with the
// objectives cropped to the kept rectangle in whole deployment tiles.
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake {

inline constexpr const char* kMsgInvalidScenario = "input file empty or invalid data format found.";

// The form of a scenario input from its first bytes: 2 CC2 scenario, 3 CC3 scenario, 4 CC4 BTD,
// 5 CC5 BTD (8718 bytes or more), 6 WaR/TLD BTD text, -1 empty, unreadable or not recognised.
int32_t DetectScenarioForm(const FileItem& file);
// The same for an input the run has open (read from its start; the position stays).
int32_t DetectScenarioForm(BinaryStream& in);

// `inFormat` (-1, 2, 3, 4) only words the open dialog's prompt. `outFormat` 6 writes WaR/TLD BTD
// text with CR LF line ends, 2 a CC2 scenario file with CR line ends. left..bottom: the kept
// rectangle as inclusive map pixels. Reports by message box only; no progress bar.
void ScenarioConvertShrink(EngineContext& ctx, int32_t inFormat, int32_t outFormat, int32_t left, int32_t right,
                           int32_t top, int32_t bottom);

}  // namespace wendrake
