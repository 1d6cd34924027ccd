// The steps the scenario conversion and the battle conversion share: choosing the input file and
// the message for an input that cannot be opened after all.
#pragma once

#include <optional>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

inline constexpr const char* kMsgInputGone = "input file seems to be gone.";

// The open-file dialog ("Select", any file). Nothing when it was cancelled or the chosen item is
// missing, a folder or unreadable.
std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt);

}  // namespace wendrake
