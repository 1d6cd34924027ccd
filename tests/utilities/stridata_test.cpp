// The 'stri' resource data: reading, building and the text export.
#include <gtest/gtest.h>

#include "utilities/stridata.h"

namespace wendrake {
namespace {

using namespace std::string_literals;

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// "stri", two strings "ab" and "c": 8 + 2 x 4 + 3 + 2 = 21 bytes.
const std::string kTwoStrings =
    bytes({'s', 't', 'r', 'i', 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 11}) + "ab" + '\0' + "c" + '\0';

std::vector<std::string> texts(const StriData& d) {
  std::vector<std::string> t;
  for (const auto& e : d.entries) t.push_back(e.text);
  return t;
}

TEST(StriData, CompactDataRoundTrips) {
  ASSERT_EQ(kTwoStrings.size(), 21u);
  StriData d = ParseStriData(kTwoStrings);
  EXPECT_TRUE(d.tagIsStri());
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(texts(d), (std::vector<std::string>{"ab", "c"}));
  EXPECT_EQ(BuildStriData(texts(d)), kTwoStrings);
  EXPECT_EQ(BuildStriData({}), bytes({'s', 't', 'r', 'i', 0, 0, 0, 0}));
  // Lengths count bytes: three two-byte characters move the next string by 7.
  std::string built = BuildStriData({"\xC3\xA4\xC3\xB6\xC3\xBC", "x"});
  EXPECT_EQ(built.substr(8, 8), bytes({0, 0, 0, 8, 0, 0, 0, 15}));
}

TEST(StriData, EachStringIsFoundThroughItsOwnOffset) {
  // Offsets out of order, one shared, one past the end, one before the start, one string without
  // its terminator; a wrong tag is only reported.
  std::string data = bytes({0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 24, 0, 0, 0, 20, 0, 0, 0, 24, 0, 0, 0, 99, 0xFF, 0xFF,
                            0xFF, 0xF0}) +
                     "one" + '\0' + "two" + '\0' + "end";
  StriData d = ParseStriData(data);
  EXPECT_FALSE(d.tagIsStri());
  EXPECT_EQ(d.tag, std::string(4, '\0'));
  EXPECT_EQ(texts(d), (std::vector<std::string>{"two", "one", "two", "", ""}));
  // Rebuilt, the same strings in the compact layout.
  EXPECT_EQ(texts(ParseStriData(BuildStriData(texts(d)))), texts(d));
  data += "\t";
  data.replace(11, 1, 1, static_cast<char>(28));
  EXPECT_EQ(ParseStriData(data).entries[0].text, "end\t");
  EXPECT_TRUE(ParseStriData(data).entries[0].controlChars);
  EXPECT_FALSE(ParseStriData(data).entries[1].controlChars);
  EXPECT_FALSE(ParseStriData("stri\0\0\0\1\0\0\0\4\xE9\x80 ~"s).entries[0].controlChars);
}

TEST(StriData, CountsThatYieldNoOrFewerEntries) {
  StriData negative = ParseStriData(bytes({'s', 't', 'r', 'i', 0x80, 0, 0, 1, 0, 0, 0, 4, 'x', 0}));
  EXPECT_EQ(negative.count, -2147483647);
  EXPECT_TRUE(negative.entries.empty());
  EXPECT_EQ(ParseStriData("s").count, 0);
  EXPECT_EQ(ParseStriData("s").tag, "s");
  // A count far beyond the data reads only the slots the data holds.
  StriData huge = ParseStriData(bytes({'s', 't', 'r', 'i', 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 8, 0, 0, 0, 8}) + "z");
  EXPECT_EQ(huge.count, 0x7FFFFFFF);
  EXPECT_EQ(texts(huge), (std::vector<std::string>{"z", "z"}));
}

TEST(StriData, CountCommentsNameTheGameVersion) {
  const std::pair<int32_t, const char*> cases[] = {{924, "(fits to CC2 v1.0 and Demo)"},
                                                   {925, "(fits to CC2 v2.0b)"},
                                                   {923, "(unknown number of entries)"},
                                                   {926, "(unknown number of entries)"},
                                                   {0, "(unknown number of entries)"}};
  for (const auto& [count, comment] : cases) EXPECT_EQ(StriCountComment(count), comment) << count;
  std::vector<std::string> rows(925, "s");
  StriData d = ParseStriData(BuildStriData(rows));
  EXPECT_EQ(d.entries.size(), 925u);
  EXPECT_EQ(StriCountComment(d.count), "(fits to CC2 v2.0b)");
}

TEST(StriData, ExportTextEndsEveryLineWithCR) {
  EXPECT_EQ(StriExportText("File: /games/A Bridge Too Far", {"first", "two\rlines"}),
            "File: /games/A Bridge Too Far\r'stri'-resource-ID=1000\rstri, 2 entries\rfirst\rtwo\rlines\r");
  EXPECT_EQ(StriExportText("", {}), "\r'stri'-resource-ID=1000\rstri, 0 entries\r");
}

}  // namespace
}  // namespace wendrake
