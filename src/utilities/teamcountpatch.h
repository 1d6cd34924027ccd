// The team-count patch: writes a new number of team entries into a copy of the game executable,
// at an offset that depends on the game version. The chosen executable is only read; its copy
// takes along the Mac sidecar (resource fork, Finder info) and type and creator.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/enginecontext.h"

namespace wendrake {

struct PatchTarget {
  bool littleEndian;
  const char* openTitle;
  const char* openPrompt;
  // The version list's rows and the team-count location of each, from the start of the file's
  // data (on a Mac, its data fork).
  std::array<const char*, 3> versionRows;
  std::array<int64_t, 3> offsets;
};

// The Mac executable "A Bridge Too Far" (big-endian) and the PC executable "CC2.exe".
extern const PatchTarget kMacPatchTarget;
extern const PatchTarget kPCPatchTarget;

// The team-count list: row i stands for 120 + i teams, 120 to 200.
constexpr int kFewestTeams = 120;
constexpr int kTeamCountRows = 81;
constexpr int kFactoryTeamRow = 13;  // 133 teams
std::vector<std::string> teamCountRows();
// The 16-bit value the game keeps for a number of teams.
constexpr uint16_t teamCountValue(int teams) { return static_cast<uint16_t>(teams + 673); }

// Asks for the executable and a name for the patched copy, copies and patches. `teamRow` and
// `versionRow` are the selected rows of the two lists (read by the caller before any dialog).
void TeamCountPatch(EngineContext& ctx, const PatchTarget& target, int teamRow, int versionRow);

}  // namespace wendrake
