#include "platform/io/textnumber.h"

#include <cmath>
#include <limits>

namespace wendrake {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

double leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The digits are gathered as a whole-number mantissa and a power of ten, so a long run of digits
  // or a large exponent moves the power instead of overflowing into infinity (0 x infinity would be
  // NaN, and NaN compares as no number at all).
  constexpr int kMantissaDigits = 18;
  int64_t mantissa = 0;
  int digits = 0;
  int64_t power = 0;
  bool any = false;
  while (i < text.size() && isDigit(text[i])) {
    if (digits < kMantissaDigits) {
      mantissa = mantissa * 10 + (text[i] - '0');
      if (mantissa) ++digits;
    } else {
      ++power;
    }
    any = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) {
      if (digits < kMantissaDigits) {
        mantissa = mantissa * 10 + (text[i] - '0');
        if (mantissa) ++digits;
        --power;
      }
      any = true;
      ++i;
    }
  }
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && isDigit(text[j])) {
      int64_t exponent = 0;
      while (j < text.size() && isDigit(text[j])) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      power += expNegative ? -exponent : exponent;
    }
  }
  double value = 0;
  if (mantissa != 0) {
    // Past these bounds the value is beyond any double either way: saturate or vanish.
    if (power > 400) {
      value = std::numeric_limits<double>::max();
    } else if (power < -400) {
      value = 0;
    } else {
      long double v = static_cast<long double>(mantissa) * std::pow(10.0L, static_cast<long double>(power));
      value = v > std::numeric_limits<double>::max() ? std::numeric_limits<double>::max() : static_cast<double>(v);
    }
  }
  return negative ? -value : value;
}

int32_t toInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t roundToInt32(double value) {
  if (std::isnan(value)) return 0;
  return toInt32(std::round(value));  // std::round takes halves away from zero
}

std::string decimal(int64_t value) { return std::to_string(value); }

}  // namespace wendrake
