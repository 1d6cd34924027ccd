// Small shared operations of the application object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/fileitem.h"

namespace wendrake {

// The name of a TGA image type, as the TGA readers name an image they refuse.
std::string gmTargaImageTypeToText(int32_t code);
// The 4-byte big-endian integer stored in a byte text (missing bytes count as 0).
int32_t gmStringStoredToLongWord(const std::string& bytes);
std::string gmIntegerToStringStored(int32_t value);
// Makes a folder path end in the native path separator, so a file name can be appended directly.
std::string gmAddPathDelimiter(const std::string& path);
// The text with its ASCII letters in upper case; other bytes stay, so names compare as the game's do.
std::string upperCase(std::string text);
// The text with its ASCII letters in lower case.
std::string lowerCase(std::string text);
// 4 binary BTD of CC4, 5 binary BTD of CC5, 6 text BTD of CC:WaR/CC:TLD, -1 none of them.
int32_t DetermineBTDType(const FileItem& file);
// The same for an input the run has open (read from its start; the position stays).
int32_t DetermineBTDType(BinaryStream& stream);

}  // namespace wendrake
