// The map data lines' fields found all at once must be exactly the fields that a plain walk over the
// line finds: each fast way is checked against the plain one over many lines of every kind.
#include "mapdata/fieldscan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "common/textops.h"

namespace wendrake {
namespace {

using namespace fieldscan;

// Lines of every length up to the longest marked one, of separators, digits and other bytes, with
// runs of separators and bytes of the high half.
std::vector<std::string> lines() {
  std::mt19937 random(7);
  const std::string alphabet = std::string("\t\t\t  0123456789ab#-\xE9\x80\x89\x09\x20\x7F", 25);
  std::vector<std::string> all = {"", "\t", " ", "1\t2", std::string(kMaxMarkedBytes, 'x'),
                                  std::string(kMaxMarkedBytes, '\t'), "0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11"};
  for (int i = 0; i < 3000; ++i) {
    std::string line(random() % (kMaxMarkedBytes + 1), ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    all.push_back(line);
  }
  return all;
}

TEST(FieldScan, FieldsFoundAtOnceAreTheFieldsOfAPlainWalk) {
  for (const std::string& line : lines()) {
    SCOPED_TRACE(testing::PrintToString(line));
    const PaddedString padded(line);
    // Separators, both ways of marking them, taken one by one and listed at once.
    Places marked = separatorPlaces(padded.text(), '\t', ' ');
    Places byWords = separatorPlacesByWords(padded.text(), '\t', ' ');
    uint8_t listed[Places::kListRoom];
    const size_t count = marked.list(listed);
    size_t found = 0;
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '\t' || line[i] == ' ') {
        ASSERT_LT(found, count);
        ASSERT_EQ(listed[found++], i);
        ASSERT_EQ(marked.take(), i);
        ASSERT_EQ(byWords.take(), i);
      }
    EXPECT_EQ(found, count);
    EXPECT_EQ(marked.take(), line.size());
    EXPECT_EQ(byWords.take(), line.size());
    // Words, as NextWord takes them.
    Word words[40];
    firstWords(padded.text(), ' ', '\t', 40, words);
    size_t pos = 0;
    for (const Word& word : words) EXPECT_EQ(word.view(), NextWord(line, pos));
    // Digits of up to seven bytes.
    for (size_t n = 1; n <= 7 && n <= line.size(); ++n) {
      uint32_t plain = 0;
      bool digits = true;
      for (size_t i = 0; i < n; ++i) {
        digits = digits && line[i] >= '0' && line[i] <= '9';
        plain = plain * 10 + static_cast<uint32_t>(line[i] - '0');
      }
      uint32_t value = 0;
      EXPECT_EQ(shortDigits(padded.text().sub(0, n), value), digits) << n;
      if (digits) {
        EXPECT_EQ(value, plain) << n;
      }
      if (n <= 3) {
        value = 0;
        EXPECT_EQ(fewDigits(padded.text().sub(0, n), value), digits) << n;
        if (digits) {
          EXPECT_EQ(value, plain) << n;
        }
      }
    }
  }
  uint32_t value = 0;
  EXPECT_TRUE(shortDigits(PaddedString("9999999").text(), value));
  EXPECT_EQ(value, 9999999u);
  EXPECT_TRUE(shortDigits(PaddedString("0042\t").text().sub(0, 4), value));
  EXPECT_EQ(value, 42u);
  // Aligned digits of many fields add up byte by byte and are weighed once.
  uint32_t sum = 0, digits = 0;
  for (const char* field : {"999", "99", "9", "0", "120", "7"}) {
    ASSERT_TRUE(alignedDigits(PaddedString(field).text(), digits)) << field;
    sum += digits;
  }
  EXPECT_EQ(alignedValue(sum), 999u + 99 + 9 + 0 + 120 + 7);
  for (const char* field : {"/", ":", "0/", "9:", "/00", "99:", "\xB0", "1 ", "-1"})
    EXPECT_FALSE(alignedDigits(PaddedString(field).text(), digits)) << field;
}

// The scans read past a text's end: only a buffer that holds the bytes there makes a text they take,
// and a copy on the stack takes no text longer than its room.
TEST(FieldScan, OnlyAPaddedBufferMakesATextTheScansTake) {
  static_assert(!std::is_constructible_v<PaddedText, const char*, size_t>);
  static_assert(!std::is_constructible_v<PaddedText, std::string_view>);
  static_assert(!std::is_constructible_v<PaddedText, const std::string&>);
  PaddedCopy<4> copy;
  EXPECT_EQ(copy.text().size(), 0u);
  EXPECT_TRUE(copy.assign("1234"));
  EXPECT_FALSE(copy.assign("12345"));
  EXPECT_EQ(copy.text().view(), "1234");
  uint32_t value = 0;
  EXPECT_TRUE(shortDigits(copy.text(), value));
  EXPECT_EQ(value, 1234u);
}

}  // namespace
}  // namespace wendrake
