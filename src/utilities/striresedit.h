// The 'stri' editor's operations: load the game's string resource into the list, write the list
// back into a file's resource fork, export it as text. They reach the editor's list and labels by
// name through the context.
#pragma once

#include <string>

#include "platform/io/enginecontext.h"
#include "platform/macres/resourcefork.h"

namespace wendrake {

inline constexpr const char* kStriList = "ListBox1";
inline constexpr const char* kStriFileNameLabel = "StaticTextFileName";
inline constexpr const char* kStriReportLabel = "StaticTextReport";
inline constexpr const char* kStriCommentLabel = "StaticTextComment";
inline constexpr const char* kMsgNoResourceFork = "no resource fork found or access denied.";
// The refusal of a sidecar (`sidecarPath`) longer than its format allows, which is neither read nor
// changed.
std::string sidecarTooLargeMessage(const std::string& sidecarPath);
// The refusal of a damaged sidecar of `length` bytes, which is neither read nor changed.
std::string sidecarDamagedMessage(const std::string& sidecarPath, int64_t length);
// Why the list could not be saved into the sidecar `sidecarPath`: which file, the reason, and that
// the old sidecar stayed.
std::string forkNotSavedMessage(const std::string& sidecarPath, const ForkSave& save);

// `editControlRows`: whether rows holding control characters become editable too.
void LoadStriResource(EngineContext& ctx, bool editControlRows);
void SaveStriResource(EngineContext& ctx);
void ExportStriResource(EngineContext& ctx);

}  // namespace wendrake
