// The element translation table file: loaded into and saved from the map tool window's list box
// "TranslationListBox" (columns Input Element, Input Value, New Value, Comment).
//
// File layout, lines ended by CR: the table name; heading lines (TAB columns proposing the list's
// column headings) up to a line beginning with "&"; one table row per line (four TAB columns) up to a
// line beginning with "#"; a trailer naming the program and the date, written and never read.
#pragma once

#include "mapdata/mapwindowstate.h"
#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake {

// The map window's drop-down of tables: "<none>", "<select external table>" and, while a table is
// loaded, that table's row, in use or not.
inline constexpr const char* kTranslationPopup = "PopupMenuTranslation";

// Loads the table into the list box; sets TranslationTableName and TranslationTableSize. False when
// nothing was loaded, with a message naming the file that is missing, a folder or unreadable, or
// saying it is empty or ends after its name line. The window drops the table loaded before after
// such a load: where a table was loaded (in use, or its row of the drop-down standing while "<none>"
// is chosen), the message ends by naming it as dropped.
bool ReadTranslationTable(EngineContext& ctx, MapWindowState& state, const FileItem* f);
// What a load did. A file that is no text from some line on (a NUL byte, a line without end), that
// ends before its "#" line, or that has no "&" line before it, is read whole first and refused, with a
// message naming it, the line and what it lacks, and saying whether a table stays in use: the table
// loaded before, its rows, name and size, stays as it was.
enum class TableLoad { Loaded, NotLoaded, Refused };
TableLoad loadTranslationTable(EngineContext& ctx, MapWindowState& state, const FileItem* f);
// Asks for a file name and writes the list box as a table named by "EditFieldTranslationTable".
void SaveTranslationTable(EngineContext& ctx, MapWindowState& state);

}  // namespace wendrake
