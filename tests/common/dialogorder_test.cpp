// Engines that take two inputs: a first file that is refused on its own is refused as soon as it is
// chosen, never after the user was made to choose the second file for nothing.
#include <gtest/gtest.h>

#include <functional>

#include "mapimages/bgmapjoin.h"
#include "roofs/roofjoin.h"
#include "roofs/roofpaint.h"
#include "support/bgmfiles.h"
#include "support/rooffiles.h"

namespace wendrake {
namespace {

using namespace test;

using DialogOrder = EngineTest;

// Each case gives the engine a single answer, the file "first", so the test passes only where the
// engine refuses that file before it opens a dialog for the second.
TEST_F(DialogOrder, AFirstFileRefusedAloneIsRefusedBeforeTheSecondIsAskedFor) {
  const std::function<void(EngineContext&)> bgmJoin = [](EngineContext& c) { BGMapJoin(c, 0, 0); };
  const std::function<void(EngineContext&)> roofJoin = [](EngineContext& c) { RoofJoin(c, "Roof", 0, 0); };
  const std::function<void(EngineContext&)> paint = [](EngineContext& c) { JoinBGMapWithRoofGraphics(c, false); };
  struct Case {
    const char* what;
    std::function<void(EngineContext&)> run;
    // The bytes written to "first"; message is the only message box the case expects.
    std::string first;
    std::string message;
  };
  // The quoted path of the first file, as these messages place it between the reason and its
  // detail.
  const std::string first = " \"" + dir.file("first") + "\": ";
  // The short maps are 18 bytes, a four-byte tag, three 32-bit fields and "xx", against the 24
  // their header names, as the messages say.
  const Case cases[] = {
      {"background map join, a map that ends inside its header", bgmJoin, std::string("MAPI\xFE\x04\x00", 7),
       "unexpected end after header of first file." + first + "it ends after 7 bytes."},
      {"background map join, a map shorter than its size", bgmJoin, "MAPI" + le32(0) + le32(2) + le32(2) + "xx",
       "first file too short for the width and height in its header." + first +
           "it holds 18 of the 24 bytes its header names."},
      {"roof join, a foreign tag", roofJoin, "XXXX" + be32(1) + be32(0) + be32(0), "No roof file header found: XXXX"},
      {"roof join, a directory cut short", roofJoin, "ROOF" + be32(1) + be32(0) + be32(0) + "\x01",
       "Roof directory cut short, no output file created: " + dir.file("first")},
      {"roof painting, an empty map", paint, "", "empty input file(s)." + first + "it is empty."},
      {"roof painting, a map shorter than its size", paint, "MAPI" + le32(0) + le32(2) + le32(2) + "xx",
       "bgm file too short for the width and height in its header." + first +
           "it holds 18 of the 24 bytes its header names."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so the counts and messages checked below are its own.
    dialogs.requests.clear();
    dialogs.messages.clear();
    // Only one answer is queued, so a request for a second file would have none.
    dialogs.answer(put("first", c.first));
    c.run(ctx);
    // Exactly one request, the first file's, with no dialog left unanswered and the refusal as the
    // only message.
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.unanswered, 0);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
  }
}

}  // namespace
}  // namespace wendrake
