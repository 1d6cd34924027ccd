// The steps the scenario conversion and the battle conversion share: choosing the input file and
// the message for an input that cannot be opened after all.
#pragma once

#include "common/inputchoice.h"

namespace wendrake {

inline constexpr const char* kMsgInputGone = "input file seems to be gone.";

}  // namespace wendrake
