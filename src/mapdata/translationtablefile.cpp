#include "mapdata/translationtablefile.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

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

namespace {
// The table as its file holds it, read whole before the list box changes.
struct TableText {
  std::string name;
  bool endsAfterName = false;
  std::array<std::string, kColumns> headings;
  std::vector<std::array<std::string, kColumns>> rows;
  // Whether the file held the "&" line that begins the rows, and the "#" line that ends them.
  bool rowsBegin = false;
  bool rowsEnd = false;
  // The first heading line that begins with "#": the end line of a table without its "&" line.
  int64_t endAmongHeadings = 0;
};

// Reads the lines a load uses: the name, the heading lines up to "&", the row lines up to "#" (the
// trailer behind it is never read). False where the reader gave up on the text on the way.
bool readTableText(LineReader& in, TableText& table) {
  if (!in.next(table.name)) return in.gaveUp() == TextEnd::None;
  if (in.atEnd()) {
    table.endsAfterName = true;
    return in.gaveUp() == TextEnd::None;
  }
  // Each heading is the first non-empty text of its column over all heading lines; a placeholder
  // marks a heading that no line has given yet.
  for (int c = 0; c < kColumns; ++c) table.headings[c] = decimal(c + 1);
  std::string line;
  while (in.next(line)) {
    if (beginsWith(line, '&')) break;
    if (beginsWith(line, '#') && table.endAmongHeadings == 0) table.endAmongHeadings = in.lineNumber();
    for (int n = 1; n <= kColumns; ++n) {
      std::string column = Spalte(line, n);
      if (!column.empty() && table.headings[n - 1] == decimal(n)) table.headings[n - 1] = std::move(column);
    }
  }
  table.rowsBegin = beginsWith(line, '&');
  if (table.rowsBegin) {
    while (in.next(line)) {
      table.rowsEnd = beginsWith(line, '#');
      if (table.rowsEnd) break;
      auto& row = table.rows.emplace_back();
      for (int n = 1; n <= kColumns; ++n) row[n - 1] = Spalte(line, n);
    }
  }
  return in.gaveUp() == TextEnd::None;
}

// What a table that ends before its "#" line lacks, and where it ends. One that holds a "#" line but
// no "&" line has no rows to end, and lacks only the line that would begin them.
std::string endedEarlyClause(const TableText& table, const LineReader& in) {
  if (!table.rowsBegin && table.endAmongHeadings > 0)
    return "lacks the line \"&\" that begins its rows: its end line \"#\" (its line " +
           decimal(table.endAmongHeadings) + ") follows its heading lines";
  return "ends early, after its line " + decimal(in.lineNumber()) + ": it lacks " +
         (table.rowsBegin ? "its end line \"#\"" : "the line \"&\" that begins its rows, and its end line \"#\"");
}

// What a refusal leaves in use: the table loaded before stays as it was, in use or not.
std::string tableInUseSentence(const MapWindowState& state) {
  return state.UseTranslation == 2 ? " The table loaded before stays in use." : " No table is in use.";
}

// What a load that loads nothing leaves: its window drops the table loaded before, in use or not, and
// its row of the drop-down goes. Dropped without a word, a table in use would leave the user believing
// the next conversion translates, and one kept under "<none>" would be looked for there in vain.
std::string tableDroppedSentence(const EngineContext& ctx, const MapWindowState& state) {
  if (state.UseTranslation == 2)
    return " The table in use, \"" + state.TranslationTableName + "\", is dropped: no table is in use.";
  if (ctx.rowCount(kTranslationPopup) > 2)
    return " The table loaded before, \"" + state.TranslationTableName + "\", is dropped: no table is in use.";
  return "";
}
}  // namespace

bool ReadTranslationTable(EngineContext& ctx, MapWindowState& state, const FileItem* f) {
  return loadTranslationTable(ctx, state, f) == TableLoad::Loaded;
}

TableLoad loadTranslationTable(EngineContext& ctx, MapWindowState& state, const FileItem* f) {
  if (!f) return TableLoad::NotLoaded;
  const std::string dropped = tableDroppedSentence(ctx, state);
  if (!acceptInputFile(ctx, *f, dropped)) return TableLoad::NotLoaded;
  auto in = openInputFile(ctx, *f, dropped);
  if (!in) return TableLoad::NotLoaded;
  const bool empty = in->eof();
  LineReader reader(*in, kEolCR);
  TableText table;
  // A file that is no text from some line on, or that ends before its "#" line (a cut download),
  // would load as the rows before that place, the one it stops in cut short (a value of 24 read as
  // 2): it is refused, and the table loaded before stays.
  const bool text = readTableText(reader, table);
  if (!text || (!empty && !table.endsAfterName && !table.rowsEnd)) {
    ctx.message("the translation table \"" + f->absolutePath() + "\" " +
                (text ? endedEarlyClause(table, reader) : noTextClause(reader)) + "." + tableInUseSentence(state));
    return TableLoad::Refused;
  }

  ctx.removeAllRows(kTranslationListBox);
  state.TranslationTableSize = 0;
  if (empty) {
    ctx.message("empty file for input." + dropped);
    return TableLoad::NotLoaded;
  }
  state.TranslationTableName = table.name;
  if (table.endsAfterName) {
    ctx.message("no header informations found." + dropped);
    return TableLoad::NotLoaded;
  }
  for (int c = 0; c < kColumns; ++c) ctx.setHeading(kTranslationListBox, c, table.headings[c]);
  for (const auto& cells : table.rows) {
    const int row = ctx.addRow(kTranslationListBox, cells[0]);
    ++state.TranslationTableSize;
    for (int c = 1; c < kColumns; ++c) ctx.setCell(kTranslationListBox, row, c, cells[c]);
  }
  return TableLoad::Loaded;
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
