/*
 * Tests the text-to-number helpers. leadingNumber reads a decimal number at the start of the text,
 * after any leading whitespace, with an optional sign, fraction and exponent, and gives 0 when no
 * number starts the text. leadingInt32, toInt32 and roundToInt32 bring values into the int32 range
 * by saturating.
 */
#include "platform/io/textnumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace wendrake {
namespace {

TEST(TextNumber, LeadingNumber) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"57 X Max", 57}, {"57", 57}, {"", 0}, {"abc", 0}, {"X 57", 0}, {"  12", 12},
      {"-2", -2}, {"+3", 3}, {"2.5", 2.5}, {"12abc", 12}, {".5", 0.5}, {"-", 0}, {"1e3", 1000},
      {"7.", 7}, {"0x10", 0}, {"\t8", 8}, {"0e999", 0}, {"0.000e400", 0}, {"1e-999", 0},
      {"123456789012345678901234", 1.2345678901234568e23}, {"0.1", 0.1}, {"2.25e2", 225},
  };
  // "0x10" gives 0 because reading stops at the x after the leading "0". "1e-999" underflows to 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}

TEST(TextNumber, WholeNumbersSaturateAtTheInt32Range) {
  // Whole numbers truncate toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
  EXPECT_EQ(leadingInt32("2.9"), 2);
  EXPECT_EQ(leadingInt32("-2.9"), -2);
  EXPECT_EQ(leadingInt32("99999999999"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(leadingInt32("-99999999999"), std::numeric_limits<int32_t>::min());
  // 1e400 is beyond any double, yet it still saturates to the int32 maximum.
  EXPECT_EQ(leadingInt32("1e400"), std::numeric_limits<int32_t>::max());
  // NaN has no place in the int32 range, so it maps to 0.
  EXPECT_EQ(toInt32(std::numeric_limits<double>::quiet_NaN()), 0);
  // Overflow saturates and never turns into NaN, even when the digits alone overflow.
  const std::string manyDigits = std::string(400, '9');
  for (const std::string& text : {std::string("1e999"), manyDigits, manyDigits + "e-5", "-" + manyDigits}) {
    double v = leadingNumber(text);
    EXPECT_FALSE(std::isnan(v)) << text;
    // Overflow clamps to the largest finite double and keeps the sign. This holds for manyDigits +
    // "e-5" too, because 400 nines overflow before the exponent is applied.
    EXPECT_EQ(std::abs(v), std::numeric_limits<double>::max()) << text;
  }
}

TEST(TextNumber, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(roundToInt32(8.5), 9);
  EXPECT_EQ(roundToInt32(8.49), 8);
  EXPECT_EQ(roundToInt32(-8.5), -9);
  // 1e12 rounds far past the int32 range and saturates to its maximum.
  EXPECT_EQ(roundToInt32(1e12), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace wendrake
