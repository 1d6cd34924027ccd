// Steps that engines of every subsystem take in the same way.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/io/enginecontext.h"

namespace wendrake {

// Said when a file chosen earlier cannot be opened by the time the engine reads it.
inline constexpr const char* kMsgInputGone = "input file seems to be gone.";
// Said when an engine's output cannot be created, or not be written in full.
inline constexpr const char* kCannotCreate = "could not create the output file.";
inline constexpr const char* kCannotWrite = "could not write the output file.";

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
// the input's folder. Nothing when it was cancelled. `replacesExisting`: see FileRequest.
std::optional<FileItem> chooseOutputFile(EngineContext& ctx, const std::string& title, const std::string& prompt,
                                         const std::string& suggestedName, const FileItem& input,
                                         bool replacesExisting = true);

// Opens a chosen input; the message that it is gone when it cannot be opened any more.
std::unique_ptr<BinaryStream> openInputFile(EngineContext& ctx, const FileItem& item);

// Creates the output `item` of file kind `kind` (a temporary file until `finishOutput`); a message
// when it cannot be created.
std::unique_ptr<BinaryStream> createOutput(EngineContext& ctx, const FileItem& item, const std::string& kind);
// Puts the finished output in place; a message when it could not be written.
void finishOutput(EngineContext& ctx, BinaryStream& out);

}  // namespace wendrake
