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

constexpr size_t kCopyPiece = size_t{1} << 20;

// A copy of `from` (open as `in`) as a new file `to`, not yet in place: the executable's copy is
// patched before it takes its name, so no unpatched or short copy ever stands under the patched
// name. Nothing, after a message naming the file at fault, when it cannot be made whole.
std::unique_ptr<OutputFile> copyOf(EngineContext& ctx, BinaryStream& in, const FileItem& from, const FileItem& to) {
  // The copy keeps the executable's Mac type and creator: it is the same program.
  const MacInfo info = readMacInfo(from.absolutePath());
  FileError error;
  auto out = OutputFile::create(to.absolutePath(), info.type, info.creator, &error);
  if (!out) {
    ctx.message(cannotCreateMessage(to, error));
    return nullptr;
  }
  out->addInput(in);
  std::vector<char> piece(kCopyPiece);
  in.setPosition(0);
  while (size_t n = in.read(piece.data(), piece.size())) out->write(piece.data(), n);
  // Only a file that ended before the length it had when opened was cut short; one that grew is
  // read to that length, and what else changed the output object tells at the finish.
  if (in.endedEarly()) {
    ctx.message(endedEarlySentence(from.absolutePath(), kCutWhileRead) + " Nothing was written.");
    return nullptr;
  }
  return out;
}

// Puts a finished copy in place, never over a file but a run's own leftover (`overLeftover`); false
// after a message when it could not be.
bool putInPlace(EngineContext& ctx, OutputFile& out, const FileItem& named, bool overLeftover = false) {
  const Finished f = overLeftover ? finishOutputReport(ctx, out, FileNaming::Path) : finishNewFileOnly(ctx, out);
  // The patch's own words say why nothing took the name; what the finish left beside it follows.
  if (f.outcome == OutputOutcome::KeptExisting)
    ctx.message("Sorry, cannot overwrite an existing file " + named.name() +
                (f.filesLeft.empty() ? "" : ". " + f.filesLeft));
  else if (!f.report.empty())
    ctx.message(f.report);
  f.account.said();
  return f.written();
}

// The refusal of an executable that ends before the team count of the chosen version.
std::string tooShortMessage(const FileItem& executable, int64_t length, int64_t offset) {
  if (length == 0) return "Sorry, empty file: " + executable.name();
  return "Sorry, the file \"" + executable.absolutePath() + "\" is too short to patch: it holds " +
         std::to_string(length) + " bytes, and the team count of the chosen version lies at byte " +
         std::to_string(offset) + ". Nothing was written.";
}
}  // namespace

void TeamCountPatch(EngineContext& ctx, const PatchTarget& target, int teamRow, int versionRow) {
  const int teams = teamRow + kFewestTeams;
  if (versionRow < 0 || versionRow >= static_cast<int>(target.offsets.size())) return;
  const int64_t offset = target.offsets[static_cast<size_t>(versionRow)];

  std::optional<FileItem> chosen = chooseInputFile(ctx, target.openTitle, target.openPrompt);
  if (!chosen) return;
  // Open from here on: a file rewritten while the user names the copy shows as ended early.
  auto in = openInputFile(ctx, *chosen);
  if (!in) return;
  // A file that cannot be patched is refused before the user names a copy that would never be made.
  if (in->length() <= offset) {
    ctx.message(tooShortMessage(*chosen, in->length(), offset));
    return;
  }

  // The patch never replaces a file, so the dialog does not offer to.
  std::optional<FileItem> named =
      chooseOutputFile(ctx, "Set Name for new File",
                       "enter name for the new file. Patch will not overwrite existing files!",
                       chosen->name() + " [" + std::to_string(teams) + " teams]", *chosen, false);
  if (!named) return;

  const FileItem sidecar = sidecarOf(*chosen);
  const FileItem namedSidecar = sidecarOf(*named);
  // A run stopped between its two renames leaves a sidecar without its copy: that is the run's own
  // leftover, inert alone, and the next run of the patch takes its place. Any other sidecar under the
  // new name would give the copy a foreign resource fork.
  const bool copyStands = named->exists() || named->isLink();
  const bool leftover = !copyStands && namedSidecar.exists() && !namedSidecar.isLink() && namedSidecar.isFile();
  for (const FileItem& existing : {*named, namedSidecar}) {
    if ((existing.exists() || existing.isLink()) && !(leftover && existing == namedSidecar)) {
      ctx.message("Sorry, cannot overwrite an existing file " + existing.name());
      return;
    }
  }

  // The sidecar goes along, read within what its format allows: one longer than any AppleDouble file
  // is no resource fork, and copying it would cost its whole claimed size.
  std::unique_ptr<BinaryStream> sidecarIn;
  if (sidecar.exists() || sidecar.isLink()) {
    if (!(sidecarIn = openInputFile(ctx, sidecar))) return;
    if (static_cast<uint64_t>(sidecarIn->length()) > appledouble::kMaxSidecarSize) {
      ctx.message("the sidecar \"" + sidecar.absolutePath() +
                  "\" is larger than an AppleDouble file can be, so it holds no resource fork to copy along. "
                  "Nothing was written.");
      return;
    }
  }

  auto copy = copyOf(ctx, *in, *chosen, *named);
  if (!copy) return;
  copy->setLittleEndian(target.littleEndian);
  copy->setPosition(offset);
  copy->writeUInt16(teamCountValue(teams));
  std::unique_ptr<OutputFile> sidecarCopy;
  if (sidecarIn && !(sidecarCopy = copyOf(ctx, *sidecarIn, sidecar, namedSidecar))) return;

  // The sidecar takes its name first: alone it is inert, while an executable without its resource
  // fork is no program. A run stopped between the two leaves at most a lone sidecar.
  if (sidecarCopy && !putInPlace(ctx, *sidecarCopy, namedSidecar, leftover)) return;
  if (!sidecarCopy && leftover && !namedSidecar.remove()) {
    ctx.message("the sidecar \"" + namedSidecar.absolutePath() +
                "\" that an earlier run left behind could not be removed, and would give the copy a foreign "
                "resource fork. Nothing was written.");
    return;
  }
  if (putInPlace(ctx, *copy, *named) || !sidecarCopy) return;
  // The executable could not follow. The sidecar under its name is the one this run put there: no
  // file stood there before, or it would not have been put in place.
  if (!namedSidecar.remove())
    ctx.message("the sidecar \"" + namedSidecar.absolutePath() +
                "\" of the copy that could not be made was left behind; without its file it does nothing.");
}

}  // namespace wendrake
