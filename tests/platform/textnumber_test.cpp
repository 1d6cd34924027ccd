#include "platform/io/textnumber.h"

#include <gtest/gtest.h>

#include <limits>

namespace wendrake {
namespace {

TEST(TextNumber, LeadingNumber) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"57 X Max", 57}, {"57", 57}, {"", 0}, {"abc", 0}, {"X 57", 0}, {"  12", 12},
      {"-2", -2}, {"+3", 3}, {"2.5", 2.5}, {"12abc", 12}, {".5", 0.5}, {"-", 0}, {"1e3", 1000},
      {"7.", 7}, {"0x10", 0}, {"\t8", 8},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}

TEST(TextNumber, WholeNumbersSaturateAtTheInt32Range) {
  EXPECT_EQ(leadingInt32("2.9"), 2);
  EXPECT_EQ(leadingInt32("-2.9"), -2);
  EXPECT_EQ(leadingInt32("99999999999"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(leadingInt32("-99999999999"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(leadingInt32("1e400"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(toInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(TextNumber, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(roundToInt32(8.5), 9);
  EXPECT_EQ(roundToInt32(8.49), 8);
  EXPECT_EQ(roundToInt32(-8.5), -9);
  EXPECT_EQ(roundToInt32(1e12), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace wendrake
