#include "utilities/teamcountpatch.h"

#include "common/enginesteps.h"
#include "platform/io/macinfo.h"
#include "platform/macres/appledouble.h"

namespace wendrake {

const PatchTarget kMacPatchTarget = {
    false,
    "Select ZIVO File for Patching",
    "select a executable file named 'A Bridge Too Far' for patching the object code.",
    {"v2.0b (last update of ZIVO)", "v1.0   (first release on CD)", "CC2_100201 trial retail (first demo)"},
    {261378, 261398, 260342},
};

const PatchTarget kPCPatchTarget = {
    true,
    "Select CC2.exe File for Patching",
    "select a executable file named 'CC2.exe' for patching the object code.",
    {"v2.0b (last update of CC2.exe)", "v2.0   (first release on CD)", "first Demo of CC2"},
    {395623, 395706, 393911},
};

std::vector<std::string> teamCountRows() {
  std::vector<std::string> rows;
  for (int i = 0; i < kTeamCountRows; ++i) {
    std::string row = std::to_string(kFewestTeams + i);
    if (i == kFactoryTeamRow) row += " - factory setting";
    if (i == 29) row += " - maximum";
    rows.push_back(row);
  }
  return rows;
}

namespace {
FileItem sidecarOf(const FileItem& file) { return FileItem(appledouble::sidecarPath(file.absolutePath())); }
}  // namespace

void TeamCountPatch(EngineContext& ctx, const PatchTarget& target, int teamRow, int versionRow) {
  const int teams = teamRow + kFewestTeams;
  if (versionRow < 0 || versionRow >= static_cast<int>(target.offsets.size())) return;
  const int64_t offset = target.offsets[static_cast<size_t>(versionRow)];

  std::optional<FileItem> chosen = chooseInputFile(ctx, target.openTitle, target.openPrompt);
  if (!chosen) return;

  // The patch never replaces a file, so the dialog does not offer to.
  std::optional<FileItem> named =
      chooseOutputFile(ctx, "Set Name for new File",
                       "enter name for the new file. Patch will not overwrite existing files!",
                       chosen->name() + " [" + std::to_string(teams) + " teams]", *chosen, false);
  if (!named) return;

  const FileItem sidecar = sidecarOf(*chosen);
  const FileItem namedSidecar = sidecarOf(*named);
  // A sidecar left under the new name would give the copy a foreign resource fork.
  for (const FileItem& existing : {*named, namedSidecar}) {
    if (existing.exists()) {
      ctx.message("Sorry, cannot overwrite an existing file " + existing.name());
      return;
    }
  }
  // The copy is made only when it can be patched, so no unpatched copy is ever left behind.
  if (chosen->length() <= offset) {
    ctx.message("Sorry, empty file: " + named->name());
    return;
  }

  bool sidecarCopied = false;
  auto giveUp = [&](const std::string& message) {
    if (sidecarCopied) namedSidecar.remove();
    named->remove();
    ctx.message(message + named->name());
  };
  if (!chosen->copyTo(*named)) {
    ctx.message("Sorry, cannot create the new file " + named->name());
    return;
  }
  if (sidecar.exists()) {
    if (!sidecar.copyTo(namedSidecar)) return giveUp("Sorry, cannot create the new file ");
    sidecarCopied = true;
  }
  MacInfo info = readMacInfo(chosen->absolutePath());
  stampMacInfo(named->absolutePath(), info.type, info.creator);

  auto stream = named->openForReadWrite();
  if (!stream) return giveUp("Sorry, cannot open the new file ");
  stream->setLittleEndian(target.littleEndian);
  stream->setPosition(offset);
  if (stream->eof()) {
    stream.reset();
    return giveUp("Sorry, empty file: ");
  }
  stream->writeUInt16(teamCountValue(teams));
  const bool written = stream->flush();
  stream->close();
  if (!written) giveUp("Sorry, cannot write the new file ");
}

}  // namespace wendrake
