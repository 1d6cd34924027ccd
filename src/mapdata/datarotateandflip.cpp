#include "mapdata/datarotateandflip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "common/enginesteps.h"
#include "common/lineutils.h"
#include "common/textops.h"
#include "mapdata/fieldscan.h"
#include "mapdata/mapdatafile.h"
#include "mapdata/mapfilecheck.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
const std::string kProgress = "ProgressBarRotate";
const std::string kResult = "StaticTextRotateResult";
// The largest side of the games' own maps; beyond it the user is warned.
constexpr int64_t kKnownMaxTiles = 480;

// Output cell k (row k div 4, column k mod 4) holds the input cell of row k mod 4, column k div 4.
constexpr int transposedCell(int k) { return 4 * (k % 4) + k / 4; }

// Transposes the tile line or record that `buf` holds from `at` to its end, in its place: its fields
// as appendTransposedFields gives them take the place of the whole line.
void transposeFieldsAt(std::string& buf, size_t at, bool singleHeight) {
  const std::string_view line = std::string_view(buf).substr(at);
  const size_t used = singleHeight ? 18 : 33;
  fieldscan::Word words[33];  // words 1 to 33 of the line
  // A tile line's words are marked all at once in a padded copy, where one word's end need not be
  // found before the next word is looked for; being a copy, it also lets the fields be written over
  // the line they come from. A longer line, which no game writes, is copied whole.
  fieldscan::PaddedCopy<fieldscan::kMaxMarkedBytes> padded;
  std::string longLine;
  const bool fromPadded = padded.assign(line);
  if (fromPadded) {
    fieldscan::firstWords(padded.text(), ' ', kMapDataSeparator, used, words);
  } else {
    longLine.assign(line);
    size_t pos = 0;
    for (size_t i = 0; i < used; ++i) {
      const std::string_view word = NextWord(longLine, pos);
      words[i] = {word.data(), word.size()};
    }
  }
  size_t bytes = 0;
  for (size_t i = 0; i < used; ++i) bytes += words[i].size + 1;
  bytes -= words[0].size + 1;  // the old index is not written
  // One resize with room for eight bytes to be copied whole, and plain stores per word: a call or a
  // branch per field would cost more than the few bytes it moves.
  buf.resize(at + bytes + 8);
  char* p = buf.data() + at;
  auto put = [&p, fromPadded](const fieldscan::Word& word) {
    // A word of the padded copy of up to seven bytes goes with the byte before it, which then
    // becomes its separator: eight readable bytes, whatever the word's size, none included (the copy
    // has a byte in front of its text, and its padding behind).
    if (word.size < 8 && fromPadded) {
      std::memcpy(p, word.data - 1, 8);
      *p = kMapDataSeparator;
    } else {
      *p = kMapDataSeparator;
      std::memcpy(p + 1, word.data, word.size);
    }
    p += word.size + 1;
  };
  for (int k = 0; k < 16; ++k) put(words[1 + transposedCell(k)]);
  if (singleHeight) {
    put(words[17]);
  } else {
    for (int k = 0; k < 16; ++k) put(words[17 + transposedCell(k)]);
  }
  buf.resize(at + bytes);
}
// A tile line held for the transposition: where its bytes lie in the store.
struct HeldTile {
  int64_t index;
  uint64_t offset;
  uint32_t length;
};

// The tile lines of a map in one block of bytes with an index of offsets: the whole tile section is
// held before the first line is written, so a string object per tile would cost more than the file.
// Lines are read straight into the block, and a kept one is transposed there at once, while it is
// still in the cache: the writing then takes the tiles column by column, each from another place of
// the block, and only copies them. A line that is not kept is overwritten by the next.
class TileStore {
 public:
  explicit TileStore(int64_t inputBytes) {
    // Lines as read are never longer than the input, nor are their transposed fields: reserving its
    // size spares every regrowth (and the moment where the old and the new block both live).
    bytes_.reserve(static_cast<size_t>(std::max<int64_t>(inputBytes, 0)));
  }
  // The next line of the input, valid until the next read; false where there is none.
  bool read(MapDataReader& in, std::string_view& line) {
    bytes_.resize(end_);
    if (!in.nextAppend(bytes_)) return false;
    line = std::string_view(bytes_).substr(end_);
    return true;
  }
  // Keeps the line last read, transposed, as the fields of tile `index`.
  void keepLast(int64_t index, bool singleHeight) {
    transposeFieldsAt(bytes_, end_, singleHeight);
    tiles_.push_back({index, end_, static_cast<uint32_t>(bytes_.size() - end_)});
    end_ = bytes_.size();
  }
  // The number of tiles held (after seal(): each tile once).
  int64_t count() const { return static_cast<int64_t>(tiles_.size()); }
  // Orders the index by tile; of two lines of one tile the later one stays.
  void seal() {
    // Tile lines nearly always come in order, held in the order read: then there is nothing to sort.
    auto before = [](const HeldTile& a, const HeldTile& b) {
      return a.index != b.index ? a.index < b.index : a.offset < b.offset;
    };
    if (!std::is_sorted(tiles_.begin(), tiles_.end(), before)) std::sort(tiles_.begin(), tiles_.end(), before);
    auto last = std::unique(tiles_.rbegin(), tiles_.rend(),
                            [](const HeldTile& a, const HeldTile& b) { return a.index == b.index; });
    tiles_.erase(tiles_.begin(), last.base());
  }
  // Starts loading a tile's fields into the cache, and the place of a tile further on: the place
  // must be there before the fields can be asked for.
  void prefetch(int64_t index, int64_t placeIndex) const {
    if (placeIndex < count()) __builtin_prefetch(&tiles_[static_cast<size_t>(placeIndex)]);
    std::string_view l = line(index);
    if (!l.empty()) {
      __builtin_prefetch(l.data());
      __builtin_prefetch(l.data() + l.size() - 1);
    }
  }
  // The transposed fields of a tile; empty when the input held no line for it.
  std::string_view line(int64_t index) const {
    // In a complete map tile i is the i-th held; otherwise it is searched for.
    auto it = index < static_cast<int64_t>(tiles_.size()) && tiles_[static_cast<size_t>(index)].index == index
                  ? tiles_.begin() + index
                  : std::lower_bound(tiles_.begin(), tiles_.end(), index,
                                     [](const HeldTile& t, int64_t i) { return t.index < i; });
    if (it == tiles_.end() || it->index != index) return {};
    return std::string_view(bytes_).substr(it->offset, it->length);
  }

 private:
  std::string bytes_;
  size_t end_ = 0;  // the end of the lines kept
  std::vector<HeldTile> tiles_;
};
}  // namespace

void appendTransposedFields(std::string& out, std::string_view line, bool singleHeight) {
  const size_t at = out.size();
  out.append(line);
  transposeFieldsAt(out, at, singleHeight);
}

void DataRotateAndFlip(EngineContext& ctx, MapWindowState& state) {
  std::optional<FileItem> input = checkedMapDataInput(ctx, state);
  if (!input) return;
  auto inStream = openInputFile(ctx, *input);
  if (!inStream) return;
  MapDataReader in(*inStream, gmDetermineFileDelimiter(*inStream));
  // The output keeps the input's form.
  MapHead head = readMapHeader(in, -1);
  readHeadToSizes(in, head);
  const int64_t X = head.width;
  const int64_t Y = head.height;
  // A map without tiles has nothing to transpose, and a side that no file check accepts would have
  // the tile table and the writing loop sized by a number alone.
  if (X < 1 || Y < 1 || X > kMaxMapTiles || Y > kMaxMapTiles) {
    ctx.message(kMsgSelectValidFile);
    return;
  }

  const int32_t F = head.outputForm;
  const bool singleHeight = F == 2;
  // Lines that name no tile of the map have no place in the transposed one.
  auto tileOf = [&](std::string_view line) -> std::optional<int64_t> {
    if (!startsWithNumber(line)) return std::nullopt;
    const int64_t i = tileIndex(line);
    if (i < 0 || i >= X * Y) return std::nullopt;
    return i;
  };
  const std::string eol = gmGetEOL(F);

  // The transposition holds the whole map anyway: it is read once, before the dialog, and what it
  // holds decides whether the dialog offers to replace a file. Only the tail behind a second "#" line
  // is left for the run, which copies it as it stands.
  const HeadRest rest = readHeadFromSizes(in, head);
  const bool headEnded = in.atEnd();
  TileStore store(inStream->length());
  bool tileEndRead = false;
  std::string tileEnd;
  std::string_view read;
  while (store.read(in, read)) {
    if (isTileEndLine(read)) {
      tileEndRead = true;
      tileEnd = read;
      break;
    }
    if (auto i = tileOf(read)) store.keepLast(*i, singleHeight);
  }
  store.seal();
  const bool linesBehind = tileEndRead && !in.atEnd();
  // The records, transposed as they will be written, and a second "#" line.
  std::string records;
  bool secondEnd = false;
  if (tileEndRead) {
    std::string record;
    while (!secondEnd && in.next(record)) {
      if (isTileEndLine(record)) {
        secondEnd = true;
        records += record;
        records += eol;
      } else if (auto i = tileOf(record)) {
        records += decimal((*i % X) * Y + *i / X);
        appendTransposedFields(records, record, singleHeight);
        records += eol;
      }
    }
  }
  // A tile without a line still gets one, of its index and empty fields: the place of missing
  // data, bounded like zeros, so a head naming a large map over a few lines never writes gigabytes.
  // Such a run stops before its output is named.
  if (tileEndRead) {
    const int64_t emptyLineBytes =
        static_cast<int64_t>(decimal(X * Y).size()) + (singleHeight ? 17 : 32) + static_cast<int64_t>(eol.size());
    if (!ZeroBudget(inStream->length()).take((X * Y - store.count()) * emptyLineBytes)) {
      ctx.message(zeroBudgetMessage(*input));
      return;
    }
  }

  // The transposition reads its tile area before the dialog: what it found is what the run finishes by.
  TileCounts counts{X * Y, 0, tileEndRead, X * Y, X * Y - store.count(), "its head names",
                    "  New dimensions  = " + decimal(Y * 40) + "x" + decimal(X * 40) +
                        " pixels. Sorry, the graphics must be rotated with an external tool.",
                    in.gaveUp(), in.lineNumber(), {}, {}};
  counts.look.whole = counts.whole();
  std::optional<FileItem> chosen = askMapDataOutput(
      ctx, state, *input, "Set Name for rotated File", "enter name for the resulting rotated and flipped map data file.",
      suggestedMapDataName(input->name(), deploymentTag(ctx), "-rotated"), counts.look.whole);
  if (!chosen) return;

  auto outStream = createMapDataOutput(ctx, *chosen, F, {inStream.get()});
  if (!outStream) return;
  MapDataWriter out(*outStream, F);
  writeHeadToSizes(out, head);
  if (X > kKnownMaxTiles || Y > kKnownMaxTiles)
    ctx.message("Warning: rotated map dimensions will be " + decimal(Y) + "x" + decimal(X) +
                " elevation tiles, that is larger than the known maximum size of CC maps (" + decimal(kKnownMaxTiles) +
                "x" + decimal(kKnownMaxTiles) + "). Operation might fail (due to lack of memory ?).");
  writeHeadFromSizes(out, head, rest, Y, X);
  if (headEnded && stoppedAfterHead(ctx, in, *outStream, *inStream, *input)) return;

  startTileProgress(ctx, kProgress, kResult, X * Y);

  int64_t written = 0;
  if (tileEndRead) {
    // Down a column of the input, every tile lies a row's bytes further on: asked for a few rows
    // ahead, the memory has them ready when their turn comes, their places a few rows before.
    constexpr int64_t kAhead = 8;
    std::string emptyFields;  // of a tile without a line
    appendTransposedFields(emptyFields, {}, singleHeight);
    TileLineBlock block(out);
    for (int64_t c = 0; c < X; ++c)
      for (int64_t r = 0; r < Y; ++r) {
        if (r + kAhead < Y) store.prefetch((r + kAhead) * X + c, (r + 2 * kAhead) * X + c);
        std::string_view fields = store.line(r * X + c);
        if (fields.empty()) fields = emptyFields;
        char* body = block.beginLine(written, fields.size());
        std::memcpy(body, fields.data(), fields.size());
        block.endLine(body + fields.size());
        ++written;
        ctx.setValue(kProgress, written);
        ctx.refresh();
      }
    block.write();
    out.writeLine(tileEnd);
    if (linesBehind) {
      ctx.setVisible(kProgress, false);
      ctx.setText(kResult, "additional datas behind first '#' found, will be written rotated, too, with correct "
                           "numbering, but in the original line sequence.  ");
      if (F == 2) ctx.appendText(kResult, kNoteRecordsCC2);
      outStream->write(records);
      if (secondEnd) copyToEnd(in, out);
    }
  }

  ctx.setVisible(kProgress, false);
  inStream->close();
  // The tile lines are written only at the tile end line: without it the output holds the head alone.
  // A tile without a line of its own got an empty placeholder: the counts say what the input held.
  counts.made = std::min(written, store.count());
  finishTileArea(ctx, *outStream, *input, kResult, counts);
}

}  // namespace wendrake
