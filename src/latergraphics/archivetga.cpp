#include "latergraphics/archivetga.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cc2graphics/tgaimage.h"
#include "common/enginesteps.h"
#include "latergraphics/archivesteps.h"
#include "latergraphics/fixedtablearchive.h"
#include "latergraphics/picturearchive.h"
#include "latergraphics/tgaset.h"
#include "platform/io/textnumber.h"

namespace wendrake {

namespace {

// ---- Extraction -------------------------------------------------------------------------------

// One image per entry, in entry order.
struct Directory {
  int32_t count = 0;
  std::vector<tgaset::Image> images;
};

// Reads the archive's head and directory into the images to write; nothing after a message that
// stops the run.
using DirectoryReader = std::optional<Directory> (*)(EngineContext&, BinaryStream&);

// Adds an image, degraded when the archive cuts the directory values it needs.
void add(Directory& d, tgaset::Image image, bool cut) {
  image.cut = cut;
  d.images.push_back(std::move(image));
}

std::optional<Directory> readFxDirectory(EngineContext& ctx, BinaryStream& in) {
  Directory d;
  d.count = fixedtable::readCount(in);
  if (d.count < 1 || d.count > fixedtable::kMaxImages) {
    ctx.message(tgaset::tooManyEntriesMessage(fixedtable::kMaxImages));
    return std::nullopt;
  }
  const std::vector<fixedtable::Image> slots = fixedtable::readImages(in, d.count);
  for (int32_t i = 0; i < d.count; ++i) {
    const fixedtable::Image& s = slots[size_t(i)];
    add(d, {i, tgaset::numberedName("Img", i), s.width, s.height, s.offset}, fixedtable::slotsCut(s, i, in.length()));
  }
  return d;
}

std::optional<Directory> readPixDirectory(EngineContext& ctx, BinaryStream& in) {
  Directory d;
  in.setLittleEndian(true);
  const std::string tag = in.read(pics::kTagSize);
  if (tag != pics::kTag) ctx.message(tga::tagWarning(tag));
  if (in.eof()) {
    ctx.message(tga::kEndInHeader);
    return std::nullopt;
  }
  in.readInt32();  // the format field
  if (in.eof()) {
    ctx.message(tga::kEndInHeader);
    return std::nullopt;
  }
  d.count = in.readInt32();
  if (d.count < 1 || d.count > pics::kMaxEntries) {
    ctx.message(tgaset::tooManyEntriesMessage(pics::kMaxEntries));
    return std::nullopt;
  }
  for (int32_t i = 0; i < d.count; ++i) {
    const pics::Entry e = pics::readEntry(in);
    const std::string name = e.name.empty() ? tgaset::numberedName("Img", i) : pics::fileNameText(e.name) + ".tga";
    add(d, {i, name, e.width, e.height, e.offset}, pics::recordCut(e, i, in.length()));
  }
  return d;
}

void extract(EngineContext& ctx, bool bottomToTop, const std::string& title, const std::string& prompt,
             DirectoryReader readDirectory, const char* records) {
  auto source = tgaset::openInput(ctx, title, prompt);
  if (!source) return;
  const std::optional<Directory> d = readDirectory(ctx, *source->in);
  if (!d || !tgaset::chooseFolder(ctx, *source, d->images)) return;
  const auto cut = tgaset::write(ctx, *source, d->images, d->count, bottomToTop);
  // A cut entry whose image was skipped lacks nothing the run wrote: only the degraded images that
  // were written, or kept an existing file, are reported.
  const int64_t cutEntries = cut ? cut->written + static_cast<int64_t>(cut->kept.size()) : 0;
  if (cutEntries > 0) ctx.message(archivesteps::ShortEntries{cutEntries, 0, *cut}.report(source->file, records));
}

// ---- Rebuild ----------------------------------------------------------------------------------

struct ArchiveKind {
  const char* game;
  int32_t minImages;
  int32_t maxImages;  // what the archive, and the rebuild's entry table, hold
  const char* filter;
  const char* suggestedName;
  const char* fileKind;
};

const ArchiveKind kFx{"CC3", 25, fixedtable::kMaxImages, "special/FX;special/any", "new CCImages.fx", "special/FX"};
const ArchiveKind kPix{"CC4/CC5/RtB", 16, 250, "special/PIX;special/any", "new CCImages.pix", "special/PIX"};

// One image of the set: its name (the file name less its extension), the name a picture archive
// stores, and where its pre-scan lies.
struct Member {
  std::string name;
  std::string stored;
  size_t scanned = 0;
};

std::optional<FileItem> chooseSetFolder(EngineContext& ctx, const ArchiveKind& k, const std::string& archiveName) {
  auto folder = chooseFolder(ctx, std::string("Select ") + k.game + "-" + archiveName + "-Folder for Input",
                             "select a folder with the graphical content for re-building new '" + archiveName +
                                 "' file.");
  if (!folder || !acceptInputFolder(ctx, *folder)) return std::nullopt;
  return folder;
}

// The members in the order of their names, compared byte by byte; equal names (a.tga and a.TGA)
// keep the folder's order. A picture archive's names must go back to stored bytes: nothing (with a
// message) when one cannot.
std::optional<std::vector<Member>> membersOf(EngineContext& ctx, const std::vector<FileItem>& files, bool pix,
                                             const std::string& archiveName) {
  std::vector<Member> members;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string fileName = files[i].name();
    Member m{fileName.substr(0, fileName.size() - 4), {}, i};
    if (pix) {
      const auto stored = pics::storedNameOf(m.name);
      if (!stored) {
        ctx.message("the name of \"" + files[i].absolutePath() + "\" holds characters that a " + archiveName +
                    " entry cannot store. Stopped.");
        return std::nullopt;
      }
      m.stored = *stored;
    }
    members.push_back(std::move(m));
  }
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
  return members;
}

}  // namespace

void CC3fxImagesToTGA(EngineContext& ctx, bool bottomToTop, const std::string& ext) {
  extract(ctx, bottomToTop, "Select a CC3 *." + ext + " file for Input",
          "select a CC3 CCImages.fx-file to be splitted into TARGA graphics files.", readFxDirectory,
          "the table values");
}

void CC4ImagesToTGA(EngineContext& ctx, bool bottomToTop, const std::string& ext) {
  extract(ctx, bottomToTop, "Select a CC4/CC5 *." + ext + " file for Input",
          "select a CCImages." + ext + "-file to be splitted into TARGA graphics files.", readPixDirectory,
          "the directory records");
}

void TGAtoCCImagesOrTEX(EngineContext& ctx, int32_t archiveKind, const std::string& archiveName) {
  if (archiveKind != kFxArchive && archiveKind != kPixArchive) return;
  const bool pix = archiveKind == kPixArchive;
  const ArchiveKind& k = pix ? kPix : kFx;
  auto folder = chooseSetFolder(ctx, k, archiveName);
  if (!folder) return;
  const std::vector<FileItem> files = tga::listSet(*folder, 5);
  // An item named like an image that is no readable file (a folder, a link to nothing) is named
  // before the count is judged: counted among the images, it would show only in a count one too
  // high, named by nothing. The images' kinds are judged after the count.
  const tga::SetScan scan = tga::prescan(files);
  if (!scan.stranger.empty()) {
    ctx.message(scan.stranger);
    return;
  }
  const auto n = static_cast<int64_t>(files.size());
  if (n < k.minImages) {
    ctx.message("folder must contain " + decimal(k.minImages) + " or more *.TGA files, but found: " + decimal(n) +
                ". Stopped.");
    return;
  }
  // The archive has room for no more.
  if (n > k.maxImages) {
    ctx.message("folder must contain " + decimal(k.maxImages) + " or fewer *.TGA files, but found: " + decimal(n) +
                ". Stopped.");
    return;
  }
  const auto members = membersOf(ctx, files, pix, archiveName);
  if (!members) return;
  if (!scan.refusal.empty()) {
    ctx.message(scan.refusal);
    return;
  }
  std::vector<fixedtable::Image> slots;
  std::vector<pics::Entry> entries;
  for (const Member& m : *members) {
    const tga::Header& h = scan.images[m.scanned].header;
    if (pix) {
      entries.push_back({m.stored, h.width, h.height, 0, 0});
    } else {
      slots.push_back({0, h.width, h.height});
    }
  }
  if (!(pix ? pics::place(entries) : fixedtable::place(slots))) {
    ctx.message("the images are too large for one " + archiveName + ", whose offsets are 32-bit numbers. Stopped.");
    return;
  }
  auto output = archivesteps::chooseNewArchive(
      ctx, "Create new File for Output", "enter name for the new file to re-build with " + decimal(n) + " entries.",
      k.suggestedName, k.filter, *folder);
  if (!output) return;

  auto out = createOutput(ctx, *output, k.fileKind);
  if (!out) return;
  if (pix) {
    pics::writeHeader(*out, entries);
  } else {
    fixedtable::writeHeader(*out, slots);
  }
  std::vector<std::string> changed;
  for (const Member& m : *members) {
    const tga::ScannedImage& scanned = scan.images[m.scanned];
    if (!tga::copyScannedImage(scanned, *out))
      changed.push_back(tga::changedWhileWritingMessage(scanned.file.absolutePath()));
  }
  archivesteps::finishArchive(ctx, *out, changed);
}

}  // namespace wendrake
