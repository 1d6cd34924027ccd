// The end-of-line converter's walk over a game folder tree. In selective mode it follows the layout
// of the game's DATA folder: a folder's name (and for BATTLES, CAMPAIGN and OPS the name of the
// folder holding it) picks one folder rule, which says whether its subfolders are walked and which
// of its files are converted, each set of file names switched by one check box of the window. In
// all-files mode every folder is walked and every file converted.
//
// The walk never follows a symbolic link, so it ends wherever links lead; each folder is listed once,
// before anything in it is converted, so the temporary files of the conversions never join the walk.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/enginecontext.h"
#include "platform/io/fileitem.h"

namespace wendrake {

// The window's choice of files, read when a folder run starts.
struct EolFileChoice {
  bool scanOnlyNames = true;  // RadioButtonScanOnlyNames; off: every file of the tree
  bool baseNames = true;      // CheckBoxBaseNames
  bool baseSol = true;        // CheckBoxBaseSol
  bool baseTeams = true;      // CheckBoxBaseTeams
  bool battles = true;        // CheckBoxBattles
  bool briefing = true;       // CheckBoxBriefing
  bool campaign = true;       // CheckBoxCampaign
  bool ops = true;            // CheckBoxOps
  bool maps = false;          // CheckBoxMaps

  bool operator==(const EolFileChoice&) const = default;
};

// Walks `folder` (whose holder's upper-cased name is `parentName`, empty for the chosen folder),
// converting the files the choice selects, each with its result row, in depth-first order. The files
// converted whose names may not have reached the disk, and those whose new text was written over them
// in place and stays whole only in a temporary file beside them, are named in one message after the
// walk.
void ScanFolder(EngineContext& ctx, const std::string& parentName, const FileItem* folder, int32_t mode,
                const EolFileChoice& choice);

// Asks for a folder; unless cancelled, empties the list and walks the folder.
void AskForThisFolder(EngineContext& ctx, int32_t mode, const EolFileChoice& choice);

}  // namespace wendrake
