// The open-file dialog with which most converters ask for their input.
#pragma once

#include <optional>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// The open-file dialog ("Select", any file). Nothing when it was cancelled or the chosen item is
// missing, a folder or unreadable.
std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt);

}  // namespace wendrake
