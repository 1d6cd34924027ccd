// The steps the background map engines share: the open-file and save-file dialogs and their texts,
// opening and checking the input, the pixel range and the suggested output name. Each engine calls
// them in its own order with its own messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapimages/rasterimage.h"
#include "platform/io/enginecontext.h"
#include "platform/io/picturewords.h"

namespace wendrake::bgmap {

inline constexpr const char* kEmptyInput = "empty input file.";
inline constexpr const char* kNotBackgroundMap = "no valid background graphics file found (MAPI header missing).";
inline constexpr const char* kEndOfHeader = "unexpected end of header.";
// Refusals of inputs the games' own tools would have read past their end or outside the picture.
// "input file "<path>" too short for the width and height in its header."
std::string inputTooShortMessage(const FileItem& input);
std::string rangeOutsideMessage(int32_t width, int32_t height);

// An engine's own words for an input it refuses, followed by the file and why, as the shared steps
// name a file: `<text> "<path>": <reason>.` The engines whose texts name no file use it, so that
// the user learns which of their inputs to mend.
std::string namingRefusal(const std::string& text, const FileItem& file, const std::string& reason);
// The reasons those refusals give.
inline constexpr const char* kIsEmpty = "it is empty";
// "it ends after 7 bytes"
std::string endsAfterReason(int64_t length);
// "it holds 18 of the 24 bytes its header names", or, for a width or height below 0, that the
// header names one.
std::string holdsTooFewReason(int64_t length, int64_t named);
std::string pictureTooShortReason(const raster::Header& header, int64_t length);

// A picture held whole. The memory it takes is looked at before the dialog that names the output,
// and taken after it: a picture the system has no room for, or memory it refuses after all, is a
// message that names the file, never the end of the process. Roof painting's words serve every
// engine that holds a background map.
inline constexpr const char* kOutOfMemory = "out of memory, cannot allocate RAM to load BGM.";
// What needs the memory, as the messages say it: "its 7200 x 3600 pixels".
std::string pixelsText(int64_t width, int64_t height);
// "1.5 GiB", "800.0 MiB", "512 bytes"
std::string memoryText(int64_t bytes);
// True when `bytes` fit into the memory a picture may take now (freePictureMemory); otherwise
// `text` naming `file`, with what needs how much memory and how much is free.
bool memoryFree(EngineContext& ctx, int64_t bytes, const std::string& text, const FileItem& file,
                const std::string& what);
// The reason of memory the system refused when it was taken.
std::string memoryRefusedReason(const std::string& what, int64_t bytes);
// The words of a picture; nothing, after `text` naming `file`, when the system refuses them.
std::unique_ptr<PictureWords> takePictureWords(EngineContext& ctx, int64_t words, const std::string& text,
                                               const FileItem& file, const std::string& what);

inline constexpr const char* kProgressBar = "ProgressBarShrink";

// An inclusive pixel range; -1 in an edge stands for the picture's own edge on that side.
struct Range {
  int32_t left = -1;
  int32_t right = -1;
  int32_t top = -1;
  int32_t bottom = -1;

  bool anyEdgeOpen() const { return left == -1 || right == -1 || top == -1 || bottom == -1; }
  bool noCrop() const { return left == -1 && right == -1 && top == -1 && bottom == -1; }
  int64_t width() const { return int64_t{right} - left + 1; }
  int64_t height() const { return int64_t{bottom} - top + 1; }
};

// The games named in the open dialog's prompt: 2 "CC2", -1 "CC2-CC5", any other "CC3/CC5".
std::string inputWord(int32_t inKind);

inline constexpr const char* kOpenTitle = "Select Background-Graphics-File for ";
// The open-file dialog for a background map: `title` + phrase, and the prompt "select a " + kind
// word + "-background-graphics file for " + phrase + ".". Nothing when the user cancelled or chose
// an item that is missing, a folder or unreadable.
std::optional<FileItem> chooseBackgroundMap(EngineContext& ctx, const std::string& title, const std::string& kindWord,
                                            const std::string& actionPhrase);
// The same with kOpenTitle and the games of `inKind` (inputWord).
std::optional<FileItem> chooseBackgroundMap(EngineContext& ctx, int32_t inKind, const std::string& actionPhrase);

// The save-file dialog: "Set Name for resulting " + noun + "-File", with "CC<n>-" before the noun
// unless outFormat is -1.
// It starts in the input's folder.
std::optional<FileItem> chooseResult(EngineContext& ctx, const FileItem& input, int32_t outFormat,
                                     const std::string& noun, const std::string& actionPhrase,
                                     const std::string& suggestedName, bool offersReplacing = true);

// The suggested output name: the input's name without `extension` (".BGM", ".OVM", ".MMM", any
// letter case) when it ends in it, behind `prefix`, followed by the kept rectangle's size in
// deployment tiles ("-4x3", a part tile counted whole) or "NEW" when an edge is open, and by the
// extension in lower case when `appendExtension` is set or the input name ended in it.
std::string suggestName(const std::string& inputName, const std::string& extension, const std::string& prefix,
                        const Range& passed, bool appendExtension);
// The suggested name of an expanded, transposed or joined map: the input's name without a final
// ".BGM" (any letter case), `suffix`, and ".bgm" when the ending was taken off.
std::string suggestResultName(const std::string& inputName, const std::string& suffix);

// Opens the chosen item and reads the tag and bytes 4-7 (raster::readBackgroundMapStart); shows
// "empty input file.", `notBackgroundMap` or "unexpected end of header." and returns nothing when
// the input stops there.
std::unique_ptr<BinaryStream> openBackgroundMap(EngineContext& ctx, const FileItem& item, raster::Header& header,
                                                const std::string& notBackgroundMap);

// Reads width and height, then refuses (with a message) an input that holds fewer pixels than they
// declare and a range that, its open edges replaced by the picture's, does not lie inside the
// picture. On success `range` holds the resolved edges.
bool readPictureAndRange(EngineContext& ctx, const FileItem& input, BinaryStream& in, raster::Header& header,
                         Range& range);


// Consecutive rows of a picture, read a block of whole rows at a time with one read each (a large
// block goes straight from the file into memory), optionally with every pixel word's bytes swapped.
// A block holds a megabyte or a little more, or one row where a row is longer than that.
class RowBlocks {
 public:
  RowBlocks(BinaryStream& in, int64_t firstRowOffset, int64_t rowWords, int64_t rows, bool swap);
  // A row longer than a block is held whole, sized by the header as a picture held whole is, and
  // looked at as one before the output is named (memoryFree, with `text` naming `file`). A block of
  // shorter rows is the engine's own, however large the picture.
  bool memoryFree(EngineContext& ctx, const std::string& text, const FileItem& file) const;
  // Takes the block's memory, after the dialog and before the first next(); false, after `text`
  // naming `file`, when the system refuses it.
  bool takeMemory(EngineContext& ctx, const std::string& text, const FileItem& file);
  // Reads the next block; false after the last row, or when the input ends before the block's end.
  bool next();
  // The block just read: rows from firstRow() on, rowWords() words each, row after row.
  uint16_t* row(int64_t i) { return words_->data() + static_cast<size_t>(i * rowWords_); }
  int64_t firstRow() const { return first_; }
  int64_t count() const { return count_; }
  // True when next() stopped because the input ended early (it shrank while it was read).
  bool shortRead() const { return shortRead_; }

 private:
  // The words of a block, and what they are as the messages say it.
  int64_t blockWords() const { return std::min(perBlock_, rows_) * rowWords_; }
  std::string blockText() const;

  BinaryStream& in_;
  int64_t rowWords_;
  int64_t rows_;
  bool swap_;
  int64_t perBlock_;
  int64_t first_ = 0;
  int64_t count_ = 0;
  bool shortRead_ = false;
  std::unique_ptr<PictureWords> words_;
};

// A progress bar over `rows` steps (ProgressBarShrink unless named): shown with value 0, then one
// value and redraw per step.
void showProgress(EngineContext& ctx, int64_t rows, const char* bar = kProgressBar);
inline void stepProgress(EngineContext& ctx, int64_t row, const char* bar = kProgressBar) {
  ctx.setValue(bar, row);
  ctx.refresh();
}
inline void hideProgress(EngineContext& ctx, const char* bar = kProgressBar) { ctx.setVisible(bar, false); }

}  // namespace wendrake::bgmap
