// The one conversion from a text to a number used wherever a number is taken from a text: a size
// line's first word, a table cell, a combo box's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wendrake {

// The decimal number at the start of the text (leading blanks skipped; a sign, digits, a fraction
// and an exponent taken as far as they form a number); 0 when the text does not begin with one.
double leadingNumber(std::string_view text);
// A real made a whole 32-bit number: the fraction dropped, values beyond the Int32 range saturated,
// not-a-number giving 0.
int32_t toInt32(double value);
inline int32_t leadingInt32(std::string_view text) { return toInt32(leadingNumber(text)); }
// Rounds to the nearest whole number, halves away from zero, saturated like toInt32.
int32_t roundToInt32(double value);
// Decimal text of a whole number, no leading blank.
std::string decimal(int64_t value);

}  // namespace wendrake
