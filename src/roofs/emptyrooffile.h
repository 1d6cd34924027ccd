// The empty roof file: a CC3+ roof graphics file without roofs, for a map that has no roofs but
// needs a roof file. The engine behind "Generate empty CC5/CCM/RtB roof file...".
#pragma once

#include <cstdint>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Asks for the name and writes the 32-byte empty roof file in the CC3+ form: the header with entry
// count 0 and header pair 0, then four UnusedVertex words. `format` is only named in the prompt.
void GenerateEmptyRoofFile(EngineContext& ctx, int32_t format);

}  // namespace wendrake
