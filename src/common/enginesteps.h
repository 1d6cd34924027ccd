// Steps that engines of every subsystem take in the same way.
#pragma once

#include <optional>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Said when a file chosen earlier cannot be opened by the time the engine reads it.
inline constexpr const char* kMsgInputGone = "input file seems to be gone.";

// Whether an item names a file the engine can read: it exists, is no folder and is readable.
bool usableInputFile(const FileItem& file);

// The engine's open-file dialog ("Select", any file). Nothing when it was cancelled or the chosen
// item is not a usable input file (the engines then end without a word).
std::optional<FileItem> chooseInputFile(EngineContext& ctx, const std::string& title, const std::string& prompt);

// The engine's folder dialog ("Select"), starting in the folder of `near` when one is given. Nothing
// when it was cancelled; the chosen item may still be no folder.
std::optional<FileItem> chooseFolder(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                     const FileItem* near = nullptr, const std::string& filter = "");

// The engine's save-file dialog ("Save", any file) for an output made from `input`, starting in
// the input's folder. Nothing when it was cancelled.
std::optional<FileItem> chooseOutputFile(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const FileItem& input);

}  // namespace wendrake
