/*
 * Provides the steps shared by every split of a game file into TGAs. openInput opens the chosen
 * file, and chooseFolder checks every image through refusal before asking for a folder. write then
 * checks again, decides which images become files, lets acceptSetFiles approve the names, and
 * writes the images in entry order while the progress bar follows the entries. Source carries the
 * file, its stream and, once chooseFolder has run, the folder, so the calls must come in that
 * order. Skipped images are collected and reported in one message after a successful run.
 */
#include "latergraphics/tgaset.h"

#include <map>

#include "common/enginesteps.h"
#include "cc2graphics/rastertga.h"
#include "cc2graphics/tgaimage.h"
#include "cc2graphics/tgasteps.h"
#include "platform/io/textnumber.h"

namespace wendrake::tgaset {

namespace {

// How many skipped images the closing message names one by one.
constexpr size_t kNamedSkips = 10;

std::string skippedMessage(const std::vector<std::string>& skips) {
  std::string text = "Not every entry became a file of its own: ";
  // With 13 skips, the first ten are joined by "; " and the text ends "; and 3 more.".
  for (size_t i = 0; i < skips.size() && i < kNamedSkips; ++i) text += (i ? "; " : "") + skips[i];
  if (skips.size() > kNamedSkips) text += "; and " + decimal(int64_t(skips.size() - kNamedSkips)) + " more";
  return text + ".";
}

}  // namespace

std::string numberedName(const std::string& prefix, int64_t number) {
  std::string digits = decimal(number);
  // Pads to four digits: 7 gives "Ext0007.tga", while 12345 keeps all five digits.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return prefix + digits + ".tga";
}

std::string tooManyEntriesMessage(int32_t maxEntries) {
  return "out of bounds: can handle only " + decimal(maxEntries) + " entries max.";
}

namespace {
// Opens the chosen game file into `source`; false after a message when it cannot be read or is empty.
bool openGameFile(EngineContext& ctx, Source& source) {
  source.in = openInputFile(ctx, source.file);
  if (!source.in) return false;
  // A file with no bytes is refused here, before any directory is read from it.
  if (source.in->eof()) {
    ctx.message(tga::emptyFileMessage(source.file.name()));
    return false;
  }
  return true;
}
}  // namespace

std::optional<Source> openInput(EngineContext& ctx, const std::string& title, const std::string& prompt) {
  auto input = chooseInputFile(ctx, title, prompt);
  if (!input) return std::nullopt;
  // The folder stays empty until chooseFolder fills it in.
  Source source{*input, {}, nullptr};
  if (!openGameFile(ctx, source)) return std::nullopt;
  return source;
}

bool chooseFolder(EngineContext& ctx, Source& source, const std::vector<Image>& images) {
  // The refusal comes before the folder dialog, so no folder is asked for a file that cannot be
  // split.
  if (const std::string refused = refusal(source, images); !refused.empty()) {
    ctx.message(refused);
    return false;
  }
  auto folder = tgasteps::chooseSetFolder(ctx, source.file);
  if (!folder) return false;
  source.folder = *folder;
  return true;
}

std::string refusal(const Source& source, const std::vector<Image>& images) {
  for (const Image& image : images) {
    // Each image is measured against the file's current length; the first failing image ends the
    // check.
    std::string refused =
        tgasteps::imageRefusal(source.file, image.offset, image.width, image.height, source.in->length());
    if (!refused.empty()) return refused;
  }
  return {};
}

bool isPlainFileName(const std::string& name) {
  // The string is built with an explicit length of 3 so that it includes the zero byte, which a
  // plain literal would end at. rfind at position 0 tests for the "._" prefix.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         name.rfind("._", 0) != 0;
}

std::optional<tgasteps::CutImages> write(EngineContext& ctx, Source& source, const std::vector<Image>& images,
                                         int64_t entryCount, bool bottomToTop) {
  // write repeats the check itself, so it refuses such images even when called without
  // chooseFolder.
  if (const std::string refused = refusal(source, images); !refused.empty()) {
    ctx.message(refused);
    return std::nullopt;
  }
  tgasteps::CutImages cut;
  // Of several images of one name only the last is kept: the earlier ones would be replaced.
  std::map<std::string, size_t> lastOfName;
  for (size_t i = 0; i < images.size(); ++i)
    if (isPlainFileName(images[i].name)) lastOfName[images[i].name] = i;
  std::vector<std::string> skips;
  std::vector<bool> written(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i];
    const std::string which = "entry " + decimal(image.entry) + " (" + image.name + ")";
    if (!isPlainFileName(image.name)) {
      skips.push_back(which + " was skipped: its name is no file name inside the chosen folder");
    } else if (source.folder.child(image.name).isSameFile(source.file)) {
      skips.push_back(which + " was skipped: its name would replace the input file");
    } else if (const size_t last = lastOfName[image.name]; last != i) {
      skips.push_back(which + " was replaced by entry " + decimal(images[last].entry) + " of the same name");
    } else {
      written[i] = true;
    }
  }

  std::vector<std::string> names;
  for (size_t i = 0; i < images.size(); ++i)
    if (written[i]) names.push_back(images[i].name);
  // Only the names that will really be written go to the file layer's acceptance step.
  if (!acceptSetFiles(ctx, source.folder, names)) return std::nullopt;

  // The bar counts entries, not images: a roof entry can carry two images, or none.
  ctx.setMaximum(kProgressBar, entryCount);
  ctx.setValue(kProgressBar, 0);
  ctx.setVisible(kProgressBar, true);
  SetFiles set(ctx, static_cast<int64_t>(names.size()));
  bool ok = true;
  size_t next = 0;
  // next walks through the images alongside the entry counter, which requires the images to be in
  // entry order. An entry without images only advances the bar.
  for (int64_t entry = 0; entry < entryCount && ok; ++entry) {
    ctx.setValue(kProgressBar, entry);
    ctx.refresh();
    for (; ok && next < images.size() && images[next].entry == entry; ++next)
      if (written[next]) {
        const Image& image = images[next];
        ok = tgasteps::writeImage(set, *source.in, source.file, source.folder, image.name, image.offset, image.width,
                                  image.height, bottomToTop, image.cut ? &cut : nullptr);
      }
  }
  // Thanks to the short-circuit, finish runs only when every write succeeded.
  ok = ok && set.finish();
  ctx.setVisible(kProgressBar, false);
  // A stopped run returns nothing, so the caller issues no cut report.
  if (!ok) return std::nullopt;
  // Skips are reported only once the writing has succeeded.
  if (!skips.empty()) ctx.message(skippedMessage(skips));
  return cut;
}

}  // namespace wendrake::tgaset
