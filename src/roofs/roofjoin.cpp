#include "roofs/roofjoin.h"

#include "common/enginesteps.h"
#include "mapimages/bgmapsteps.h"
#include "roofs/roofsteps.h"

namespace wendrake {

namespace {
using roof::Entry;

constexpr const char* kBar = "ProgressBarJoin";
constexpr const char* kNoEntries = "No roof entries in both files. No output file created.";

std::string countsMessage(const std::string& start, int32_t n1, int32_t n2) {
  return start + std::to_string(n1) + " + " + std::to_string(n2) + " entries found.";
}
}  // namespace

void RoofJoin(EngineContext& ctx, const std::string& kind, int32_t leftPx, int32_t topPx) {
  const std::string phrase = "joining";
  const std::string prompt = "select a CC-" + kind + " file for " + phrase + ".";
  auto run = [&] {
    auto firstItem = chooseInputFile(ctx, "Select first " + kind + "-File for " + phrase, prompt);
    if (!firstItem) return;
    // Everything that can refuse the inputs is settled before the output's name is asked for, and
    // what refuses the first file alone before the second is asked for.
    auto first = openInputFile(ctx, *firstItem);
    if (!first) return;
    if (first->eof()) {
      ctx.message(roof::emptyInputMessage(firstItem->name()));
      return;
    }
    roof::Header h1;
    const roof::TagKind kind1 = roof::readTag(*first, h1);
    if (kind1 == roof::TagKind::Unknown || kind1 == roof::TagKind::Bridge) {
      ctx.message(roof::noRoofHeaderMessage(h1.tag));
      return;
    }
    roof::readCountAndPair(*first, h1);
    // A negative count, or one beyond the join's reach, is refused below with both files' counts;
    // any other names a directory the first file must hold.
    if (h1.count >= 0 && h1.count <= roof::kMaxEntriesRotateJoin && !roof::directoryPresent(h1, first->length())) {
      ctx.message(roof::directoryCutMessage(firstItem->absolutePath()));
      return;
    }

    auto secondItem = chooseInputFile(ctx, "Select second " + kind + "-File for " + phrase, prompt);
    if (!secondItem) return;
    auto second = openInputFile(ctx, *secondItem);
    if (!second) return;
    if (second->eof()) {
      ctx.message(roof::emptyInputMessage(secondItem->name()));
      return;
    }
    // The second file is read in the first file's byte order and must carry the same tag.
    roof::Header h2 = h1;
    h2.tag = second->read(roof::kTagSize);
    if (h2.tag != h1.tag) {
      ctx.message("Second file type not identical to first roof file: " + h2.tag);
      return;
    }
    roof::setByteOrder(*second, h1.form);
    // The output carries the second file's header pair, as far as the second file holds it.
    std::array<int32_t, 2> pair = h1.pair;
    h2.count = second->eof() ? 0 : second->readInt32();
    for (int32_t& value : pair)
      if (!second->eof()) value = second->readInt32();
    const int32_t n1 = h1.count, n2 = h2.count;
    if (n1 <= 0 && n2 <= 0) {
      ctx.message(kNoEntries);
      return;
    }
    if (n1 < 0 || n2 < 0) {
      ctx.message(countsMessage(
          "Operation stopped, a negative number of entries cannot be joined, but there have been ", n1, n2));
      return;
    }
    if (int64_t{n1} + n2 > roof::kMaxEntriesRotateJoin) {
      ctx.message(countsMessage("Operation stopped, we can handle only " + std::to_string(roof::kMaxEntriesRotateJoin) +
                                    " entries, but there have been ",
                                n1, n2));
      return;
    }
    if (!roof::directoryPresent(h2, second->length())) {
      ctx.message(roof::directoryCutMessage(secondItem->absolutePath()));
      return;
    }

    std::vector<roof::SourceEntry> sources;
    std::vector<Entry> entries;
    auto add = [&](BinaryStream& in, const FileItem& file, const roof::Header& head, bool moved) {
      for (const Entry& e : roof::readDirectory(in, head, false)) {
        sources.push_back({&in, roof::offsetBase(head.form, head.count), e, &file});
        Entry out = e;
        // Each image is copied with its rows packed.
        out.stride = static_cast<int32_t>(e.storedImage().width * roof::kBytesPerPixel);
        if (moved && !roof::shiftEntry(out, head.form, leftPx, topPx)) {
          ctx.message("Operation stopped, roof #" + std::to_string(entries.size()) +
                      " would be moved beyond the coordinates a roof file can hold. No output file created.");
          return false;
        }
        entries.push_back(out);
      }
      return true;
    };
    if (!add(*first, *firstItem, h1, false) || !add(*second, *secondItem, h2, true)) return;
    if (!roof::placePackedImages(ctx, h1.form, sources, entries, false)) return;
    // One budget for the run: the zeros of both files' missing images within their joint length.
    const roof::Shortfall short1 = roof::shortfallOf(sources, *first), short2 = roof::shortfallOf(sources, *second);
    ZeroBudget zeros(first->length() + second->length());
    if (!zeros.take(short1.zeroBytes + short2.zeroBytes)) {
      ctx.message(zeroBudgetMessage(short1.zeroBytes >= short2.zeroBytes ? *firstItem : *secondItem));
      return;
    }
    std::vector<CutInput> cut;
    if (short1.cut > 0) cut.push_back({*firstItem, short1.missing()});
    if (short2.cut > 0) cut.push_back({*secondItem, short2.missing()});

    auto outItem = bgmap::chooseResult(ctx, *firstItem, -1, kind, phrase,
                                       roof::suggestedRoofName(firstItem->name(), "JOINED"), cut.empty());
    if (!outItem) return;
    roof::writePackedFile(ctx, *outItem, h1, pair, sources, entries, false, kBar, cut);
  };
  run();
  bgmap::hideProgress(ctx, kBar);
}

}  // namespace wendrake
