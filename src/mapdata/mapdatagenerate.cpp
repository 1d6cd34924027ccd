/*
 * Writes a new map data file for a plain map. It asks for a file name, opens the output in the
 * chosen format, writes the header and size lines, then writes one tile line per elevation tile.
 * All tile lines share one body built from plainTerrainElements, and a progress bar counts them.
 * If the dialog is cancelled or the output cannot be opened, nothing is written.
 */
#include "mapdata/mapdatagenerate.h"

#include <optional>

#include "mapdata/mapdatafile.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
const std::string kProgress = "ProgressBar1";
}  // namespace

std::array<std::string, 16> plainTerrainElements(int32_t terrainRow, int32_t format) {
  std::array<std::string, 16> fields;
  if (terrainRow < 11 || terrainRow > 14) {
    // Row 9 gives "255", row 10 gives "NEW", and any other row outside 11 to 14 gives its own
    // number: row 5 puts "5" in all sixteen fields.
    fields.fill(terrainRow == 9 ? "255" : terrainRow == 10 ? "NEW" : decimal(terrainRow));
    return fields;
  }
  // Veln's patterns: one code on a few cells of the element grid, dirt ("2") on the others.
  const bool later = format > 3;
  // The test here is format > 3, unlike format >= 3 in MapDataGenerate, so format 3 gets the older
  // codes.
  const std::string a = later ? "30" : "16";
  const std::string b = later ? "12" : "32";
  const std::string c = later ? "15" : "76";
  fields.fill("2");
  switch (terrainRow) {
    case 11: fields[0] = fields[10] = a; break;
    case 12: fields[0] = fields[10] = b; break;
    case 13: fields[0] = fields[7] = fields[9] = b; break;
    default:
      for (int cell : {0, 1, 7, 9, 14}) fields[cell] = c;
      break;
  }
  return fields;
}

void MapDataGenerate(EngineContext& ctx, int32_t sizeX, int32_t sizeY, int32_t format, int32_t elevation,
                     int32_t terrainRow, const std::function<std::string(int32_t)>& headerIndicator) {
  // Format 3 and up get a ".txt" name, an empty line after the header and two "0" lines after the
  // sizes.
  const bool later = format >= 3;
  FileRequest request;
  request.title = "Set Name for new File";
  request.prompt = "enter name for the new file.";
  request.actionCaption = "Create";
  request.filter = "special/any";
  request.suggestedName = "Map" + decimal(sizeX) + "x" + decimal(sizeY) + (later ? ".txt" : "");
  std::optional<FileItem> chosen = ctx.dialogs().saveFile(request);
  if (!chosen) return;
  auto outStream = createMapDataOutput(ctx, *chosen, format, {});
  if (!outStream) return;

  MapDataWriter out(*outStream, format);
  // A deployment tile is 3 x 3 elevation tiles, so 160 x 120 deployment tiles gives 480 x 360
  // tiles and 172800 tile lines; int64 keeps the product from overflowing.
  const int64_t W = 3 * int64_t{sizeX};
  const int64_t H = 3 * int64_t{sizeY};
  out.writeLine(headerIndicator(format));
  if (later) out.writeLine("");
  out.writeLine(sizeLineX(W));
  out.writeLine(sizeLineY(H));
  if (later) {
    out.writeLine("0");
    out.writeLine("0");
  }
  std::string heading = "Idx";
  for (int i = 0; i < 16; ++i) heading += "\tE" + decimal(i);
  out.writeLine(heading + "\tElev");
  out.writeLine("&");

  ctx.setVisible(kProgress, true);
  ctx.setMaximum(kProgress, W * H);
  ctx.setValue(kProgress, 0);
  // Every tile line is the same apart from its index.
  const std::array<std::string, 16> fields = plainTerrainElements(terrainRow, format);
  std::array<std::string_view, 16> elements;
  for (int i = 0; i < 16; ++i) elements[i] = fields[i];
  const std::string body = plainTileBody(elements, elevation, later ? 16 : 1);
  int64_t n = 0;
  for (int64_t row = 0; row < H; ++row) {
    for (int64_t column = 0; column < W; ++column) {
      // Indices run from 0, row by row, so the tile at (row, column) gets row * W + column.
      out.writeTileLine(n, body);
      ++n;
      ctx.setValue(kProgress, n);
      ctx.refresh();
    }
    ctx.refresh();
  }
  // The tile lines stand between the "&" line and this "#" line.
  out.writeLine("#");
  ctx.setVisible(kProgress, false);
  finishOutput(ctx, *outStream);
}

}  // namespace wendrake
