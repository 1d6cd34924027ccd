#include "mapdata/translationtablefile.h"

#include <optional>
#include <string>

#include "common/lineutils.h"
#include "common/textops.h"
#include "mapdata/mapdatafile.h"
#include "mapdata/tilelinetranslation.h"
#include "platform/io/dates.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {
constexpr int kColumns = 4;
const char* const kDefaultHeadings[kColumns] = {"Input Element", "Input Value", "New Value", "Comment"};

bool beginsWith(const std::string& line, char c) { return !line.empty() && line.front() == c; }
}  // namespace

bool ReadTranslationTable(EngineContext& ctx, MapWindowState& state, const FileItem* f) {
  if (!f || !acceptInputFile(ctx, *f)) return false;
  auto in = openInputFile(ctx, *f);
  if (!in) return false;
  auto readLine = [&] { return gmReadLine(*in, kEolCR); };

  ctx.removeAllRows(kTranslationListBox);
  state.TranslationTableSize = 0;
  if (in->eof()) {
    ctx.message("empty file for input.");
    return false;
  }
  state.TranslationTableName = readLine();
  if (in->eof()) {
    ctx.message("no header informations found.");
    return false;
  }

  // Each heading is the first non-empty text of its column over all heading lines; a placeholder
  // marks a heading that no line has given yet.
  for (int c = 0; c < kColumns; ++c) ctx.setHeading(kTranslationListBox, c, decimal(c + 1));
  std::string line;
  do {
    line = readLine();
    if (beginsWith(line, '&')) break;
    for (int n = 1; n <= kColumns; ++n) {
      std::string column = Spalte(line, n);
      if (!column.empty() && ctx.heading(kTranslationListBox, n - 1) == decimal(n))
        ctx.setHeading(kTranslationListBox, n - 1, column);
    }
  } while (!in->eof());

  while (!in->eof() && !beginsWith(line, '#')) {
    line = readLine();
    if (beginsWith(line, '#')) break;
    int row = ctx.addRow(kTranslationListBox, Spalte(line, 1));
    ++state.TranslationTableSize;
    for (int n = 2; n <= kColumns; ++n) ctx.setCell(kTranslationListBox, row, n - 1, Spalte(line, n));
  }
  return true;
}

void SaveTranslationTable(EngineContext& ctx, MapWindowState& state) {
  FileRequest request;
  request.title = "Set Name for changed Translation Table";
  request.prompt = "enter filename for the changed Translation Table.";
  request.actionCaption = "Save";
  request.suggestedName = "my new CC-translation";
  request.filter = "special/any";
  std::optional<FileItem> chosen = ctx.dialogs().saveFile(request);
  if (!chosen) return;
  auto out = createOutput(ctx, *chosen, "special/Translationtable");
  if (!out) return;

  state.TranslationTableName = ctx.text("EditFieldTranslationTable");
  std::string headingLine;
  for (int c = 0; c < kColumns; ++c) {
    std::string heading = ctx.heading(kTranslationListBox, c);
    if (heading.empty() || heading == decimal(c)) {
      heading = kDefaultHeadings[c];
      ctx.setHeading(kTranslationListBox, c, heading);
    }
    headingLine += heading + "\t";
  }

  // The table's own format ends every line with CR alone, whatever the platform.
  auto writeLine = [&](const std::string& text) { gmWriteLine(*out, kEolCR, text); };
  writeLine(state.TranslationTableName);
  writeLine(headingLine);
  writeLine("");
  writeLine("&");
  int rows = ctx.rowCount(kTranslationListBox);
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < kColumns; ++c) {
      if (c) row += "\t";
      row += ctx.cell(kTranslationListBox, r, c);
    }
    writeLine(row);
  }
  writeLine("#");
  writeLine("created with Veln's Wendrake at: " + currentShortDate());
  finishOutput(ctx, *out);
}

}  // namespace wendrake
