// CC2 texture, background map, mini map and overview map files to and from 16-bit TGA images.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cc2graphics/tgaimage.h"
#include "mapimages/rasterimage.h"
#include "platform/io/enginecontext.h"

namespace wendrake {

// The progress bar of the CC2 textures window, moved once per row.
inline constexpr const char* kTextureProgressBar = "ProgressBar1";

// Asks for a CC2 raster file ("txtf", "MAPI" or the zero tag expected: a different tag only warns)
// and the TGA's name, then writes the picture as a TGA, bottom row first when `bottomToTop` is set.
// `kind` ("Txtr", "BGMap", ...) names the member in the open dialog's title.
void TxtrToTGA(EngineContext& ctx, const std::string& tag, bool bottomToTop, const std::string& kind);

// Asks for a 16-bit TGA and the new file's name, then writes a CC2 raster file starting with
// `tag`: a texture, a background map, or (zero tag) a mini map up to 172 pixels wide and an
// overview map above. `kind` names the member in the prompt and the suggested name.
void TGAToTxtr(EngineContext& ctx, const std::string& tag, const std::string& kind);

// The steps the single-picture converters of both forms share. Each checks its input whole before
// it asks for the output's name, so the save dialog never comes for a file that will be refused.
namespace rastertga {

// A raster file chosen, opened and checked, its head read.
struct Picture {
  FileItem file;
  std::unique_ptr<BinaryStream> in;
  raster::Header header;
};
// The open-file dialog (`title`, "select a file for conversion into TARGA graphics file"), the file
// opened and its head read in `form` and checked: "empty file: ", the tag warning (a tag other than
// `tag`: the run goes on), and checkPicture. Nothing after a cancel or a message that stops the run.
std::optional<Picture> openPicture(EngineContext& ctx, const std::string& title, const std::string& tag,
                                   raster::Member member, raster::Form form);

// A TGA chosen, opened and checked, its header read.
struct Tga {
  FileItem file;
  std::unique_ptr<BinaryStream> in;
  tga::Header header;
};
// The open-file dialog "Select TARGA-graphics File for Input" (`prompt`), the TGA opened and its
// header read and checked by checkTga. Nothing after a cancel or a message that stops the run.
std::optional<Tga> openTga(EngineContext& ctx, const std::string& prompt);

// The save-file dialog "Enter Name for new File", starting in the input's folder.
std::optional<FileItem> chooseOutput(EngineContext& ctx, const FileItem& input, const std::string& suggestedName);
// The checks of a raster file's head read in `header`, before anything is written: every field up
// to the height begun inside the file ("unexpected end of file in header."), the height whole,
// sides a TGA can name, and every pixel they declare present. A picture of no pixels needs none,
// wherever they would start. False after the message that stops the run, naming `file` by its path.
bool checkPicture(EngineContext& ctx, const BinaryStream& in, const raster::Header& header, raster::Member member,
                  const FileItem& file);
// The checks of a TGA to be converted, before anything is written: 16-bit (message A), pixel data
// behind the header ("unexpected end of file after header."), and every pixel present. False after
// the message that stops the run (message A names `file` by its name, as the games' tools did; our
// own by its path).
bool checkTga(EngineContext& ctx, const BinaryStream& in, const tga::Header& header, const FileItem& file);
// Copies the rows with ProgressBar1 running over them (1 to height when the rows go in stored
// order, 0 to height - 1 when they go last first), then puts the output in place. A run whose input
// shrank since its check gives its output up with a message naming `input`. True when the output
// is in place.
bool copyAndFinish(EngineContext& ctx, BinaryStream& in, int64_t start, int64_t width, int64_t height, bool reverse,
                   OutputFile& out, const FileItem& input);

}  // namespace rastertga

}  // namespace wendrake
