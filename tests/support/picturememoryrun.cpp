// The transposition of a picture just under the memory the look lets through, run as the application
// runs it: this program is built without the sanitizers, whose allocator pads and aligns a large
// block, keeps metadata and shadow of its own, none of which is the application's memory. The
// picture-memory test starts it inside a memory control group of its own.
//   picturememoryrun <folder> <the group's limit in bytes>
// Exits 0 when the run came to its end with no message and a whole output; otherwise says why on
// the standard error and exits 1.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/filetypes.h"
#include "mapimages/bgmaprotate.h"
#include "platform/io/dialogs.h"
#include "platform/io/enginecontext.h"
#include "platform/io/picturewords.h"

namespace {

std::string le32(uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
  return bytes;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendrake;
  if (argc != 3) return fail("usage: picturememoryrun <folder> <the group's limit in bytes>");
  const std::string folder = argv[1];
  const int64_t limit = std::strtoll(argv[2], nullptr, 10);
  FileTypes::_Initialize();
  const std::string map = folder + "/map.bgm", out = folder + "/out.bgm";
  // A picture 1024 rows high whose memory and its band's (64 output rows) are as much as the look
  // lets through. The run's own look comes a little later and sees a little less (the files and the
  // heap of the run on the way), so a picture it refuses is tried again a step smaller: the first
  // it lets through is the one that must run to its end.
  const int64_t height = 1024, band = 64 * height * 2;
  constexpr int64_t kStep = 256 << 10, kSteps = 32;
  for (int64_t under = 0;; under += kStep) {
    if (under > kSteps * kStep)
      return fail("the run's look refused every picture down to " + std::to_string((under - kStep) >> 10) +
                  " KiB under what the look just before it let through");
    const int64_t free = freePictureMemory();
    // Never a picture of the whole machine's memory: the run is in its group.
    if (free >= limit)
      return fail("the look lets through " + std::to_string(free) + " bytes, not under the group's " +
                  std::to_string(limit) + ": this process is not in the group");
    const int64_t width = (free - under - band) / (height * 2);
    if (width <= 0) return fail("the look lets through only " + std::to_string(free) + " bytes");
    const int64_t length = 16 + width * height * 2;
    {
      std::ofstream head(map, std::ios::binary | std::ios::trunc);
      head << "MAPI" + le32(0) + le32(uint32_t(width)) + le32(uint32_t(height));
    }
    // All the pixels are in the file, which takes no disk.
    if (truncate(map.c_str(), static_cast<off_t>(length)) != 0) return fail("the map cannot be made: " + map);

    ScopedScriptedDialogs dialogs;
    ScriptedContext ctx;
    dialogs.answer(map);
    dialogs.answer(out);
    BGMapRotateAndFlip(ctx);
    const std::string refused = " are free.";
    if (dialogs.messages.size() == 1 && dialogs.messages[0].size() > refused.size() &&
        dialogs.messages[0].compare(dialogs.messages[0].size() - refused.size(), refused.size(), refused) == 0)
      continue;
    std::string said;
    for (const std::string& m : dialogs.messages) said += "\n  " + m;
    if (!said.empty()) return fail("the transposition of " + std::to_string(width) + " x 1024 pixels said:" + said);
    std::ifstream written(out, std::ios::binary | std::ios::ate);
    const int64_t outLength = written ? static_cast<int64_t>(written.tellg()) : -1;
    if (outLength != length)
      return fail("the output holds " + std::to_string(outLength) + " bytes, not " + std::to_string(length));
    std::printf("%lld x 1024 pixels, %lld KiB under what the look just before the run let through, ran to "
                "their end\n",
                static_cast<long long>(width), static_cast<long long>(under >> 10));
    return 0;
  }
}
