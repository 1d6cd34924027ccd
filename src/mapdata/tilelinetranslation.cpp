#include "mapdata/tilelinetranslation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "mapdata/fieldscan.h"

#include "platform/io/textnumber.h"

namespace wendrake {

namespace {

// Element codes and heights are nearly always short runs of digits: those are taken directly, and
// everything else by the general number reader.
bool plainDigits(std::string_view field, int32_t& value) {
  if (field.empty() || field.size() > 9) return false;
  int32_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

// Kept out of the loops that call it for the rare field that is no short run of digits.
[[gnu::noinline]] int32_t wholeNumber(std::string_view field) {
  int32_t v;
  return plainDigits(field, v) ? v : roundToInt32(leadingNumber(field));
}

// A field of digits, read from a padded text: one to three digits (nearly every field of a tile line)
// and up to seven as one word, more by the plain loop.
bool fieldDigits(fieldscan::PaddedText field, int32_t& value) {
  const size_t n = field.size();
  uint32_t v = 0;
  if (n - 1 < 3) {
    if (!fieldscan::fewDigits(field, v)) return false;
  } else if (n - 1 < 7) {
    if (!fieldscan::shortDigits(field, v)) return false;
  } else {
    return plainDigits(field.view(), value);
  }
  value = static_cast<int32_t>(v);
  return true;
}

// Whether a field of a padded text is a whole value below TranslationTable::kDirect written in digits
// alone; `code` gets it. Fields of other lengths are rare, and kept out of the loop over the fields.
[[gnu::noinline]] bool longerCode(fieldscan::PaddedText field, uint32_t& code) {
  int32_t v;
  if (!fieldDigits(field, v) || static_cast<uint32_t>(v) >= TranslationTable::kDirect) return false;
  code = static_cast<uint32_t>(v);
  return true;
}
// The same for any field, nearly every element field being one of one to three digits.
[[gnu::always_inline]] inline bool smallCode(fieldscan::PaddedText field, uint32_t& code) {
  static_assert(TranslationTable::kDirect > 999);
  uint32_t digits;
  if (field.size() - 1 < 3 && fieldscan::alignedDigits(field, digits)) {
    code = fieldscan::alignedValue(digits);
    return true;
  }
  return longerCode(field, code);
}

// Where a result's bytes go: room made once per line and a cursor into it. A field is a few bytes
// long, and an append per field would cost more than the bytes it moves.
class Cursor {
 public:
  explicit Cursor(char* at) : p_(at) {}
  void put(std::string_view bytes) {
    std::memcpy(p_, bytes.data(), bytes.size());
    p_ += bytes.size();
  }
  void put(char c) { *p_++ = c; }
  // A separator, nearly always of one byte.
  void putSeparator(std::string_view sep) {
    if (sep.size() == 1)
      put(sep[0]);
    else
      put(sep);
  }
  // The same for at most kShort bytes with kShort readable from `from`, into room with kShort to
  // spare: a field or a replacement moved in one piece, whatever its length.
  static constexpr size_t kShort = 16;
  void putShort(const char* from, size_t size) {
    std::memcpy(p_, from, kShort);
    p_ += size;
  }
  char* at() const { return p_; }

 private:
  char* p_;
};

// The decimal text of a whole number, written at the cursor.
void putDecimal(Cursor& out, int32_t value) {
  char digits[12];
  int n = 0;
  uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) out.put('-');
  while (n) out.put(digits[--n]);
}

// The leading separator and the one after each of the 16 element fields; the heights.
constexpr size_t kElementSeparators = 17;
constexpr int kHeights = 16;

// Rewrites `body`, whose separators stand at `places` (each `sep` long, in order, none overlapping the
// one before), followed there by the body's end: each field is bounded by two places, and no loop stops
// at its bytes.
template <class Place>
void translate(Cursor& out, fieldscan::PaddedText body, const Place* places, size_t placeCount, std::string_view sep,
               int32_t inForm, int32_t outForm, const TranslationTable* table) {
  const size_t elementSeparators = std::min(placeCount, kElementSeparators);
  size_t fieldStart = 0;
  size_t next = 0;  // the next separator to write
  if (table && sep.size() == 1 && placeCount >= kElementSeparators && places[0] == 0) {
    // As a tile line nearly always stands: a separator first, then 16 element fields of one or two
    // digits, each written as the table gives it by its bytes without a branch per field. A line that
    // stands otherwise is written again field by field.
    const TranslationTable::ShortFields shortFields = table->shortFields();
    const char separator = sep[0];
    Cursor attempt = out;
    bool shortOnes = true;
    attempt.put(separator);
    for (size_t k = 1; k < kElementSeparators; ++k) {
      const size_t start = places[k - 1] + 1, end = places[k];
      std::string_view text;
      shortOnes &= shortFields.text(body.data() + start, end - start, text);
      attempt.putShort(text.data(), text.size());
      attempt.put(separator);
    }
    if (shortOnes) {
      out = attempt;
      fieldStart = places[kElementSeparators - 1] + 1;
      next = kElementSeparators;
    }
  }
  for (; next < elementSeparators; ++next) {
    const size_t end = places[next];
    if (end > fieldStart) {
      // The padded text has kShort readable bytes behind every field, and a padded replacement as many.
      static_assert(fieldscan::kPadding >= Cursor::kShort && TranslationTable::kPaddedBytes >= Cursor::kShort);
      const fieldscan::PaddedText field = body.sub(fieldStart, end - fieldStart);
      std::string_view text;
      uint32_t code;
      if (table && field.size() - 1 < 2 && table->shortFields().text(field.data(), field.size(), text)) {
        out.putShort(text.data(), text.size());
      } else if (table && smallCode(field, code)) {
        // Whether the field stays changes from field to field beyond guessing: no branch.
        const std::string_view replacement = table->replacementForCode(code);
        const bool stays = replacement.empty();
        out.putShort(stays ? field.data() : replacement.data(), stays ? field.size() : replacement.size());
      } else {
        const std::string* replacement = table ? table->replacementFor(field.view()) : nullptr;
        out.put(replacement ? std::string_view(*replacement) : field.view());
      }
    }
    out.putSeparator(sep);
    fieldStart = end + sep.size();
  }

  if (inForm == outForm) {
    out.put(body.view().substr(fieldStart));
    return;
  }

  // The caller puts the new index right in front of the result: without a separator of the body
  // in front of them, the heights would run into that index.
  if (elementSeparators == 0) out.put(sep);

  // To the CC2 form, the mean of up to 16 heights: the digits of the short ones add up byte by byte
  // (16 nines fit a byte) and are weighed once. To the CC3+ form, the first height alone.
  int count = 0;
  uint32_t digitSums = 0;
  int64_t others = 0;
  const int heightsRead = outForm == 2 ? kHeights : 1;
  size_t pos = fieldStart;
  if (outForm == 2 && placeCount == kElementSeparators + kHeights - 1) {
    // As a tile line nearly always stands: 16 heights of one to three digits, the last ending the body
    // (where `places` holds the body's end behind its separators). They are read without a branch per
    // field; a line that stands otherwise is read again field by field.
    uint32_t marks = 0;
    bool lengths = true;
    for (size_t i = kElementSeparators; i <= placeCount; ++i) {
      const size_t end = places[i];
      lengths &= end - pos - 1 < 3;
      digitSums += fieldscan::alignedDigitsMarked(body.sub(pos, end - pos), marks);
      pos = end + sep.size();
    }
    if (marks == 0 && lengths) {
      count = kHeights;
    } else {
      digitSums = 0;
      pos = fieldStart;
    }
  }
  for (size_t i = elementSeparators; count < heightsRead; ++i) {
    const bool last = i == placeCount;
    const size_t end = last ? body.size() : places[i];
    if (end > pos) {
      const size_t n = end - pos;
      uint32_t digits;
      if (n - 1 < 3 && fieldscan::alignedDigits(body.sub(pos, n), digits)) {
        digitSums += digits;
      } else {
        others += wholeNumber(body.view().substr(pos, n));
      }
      ++count;
    }
    if (last) break;
    pos = end + sep.size();
  }
  const int64_t sum = int64_t{fieldscan::alignedValue(digitSums)} + others;

  if (outForm == 2) {
    // Halves away from zero, as roundToInt32 rounds: for a sum of whole heights the integers give it
    // exactly, and a call to the floating-point rounding per line costs more.
    int32_t mean = 0;
    if (count > 0 && sum >= 0)
      mean = static_cast<int32_t>((2 * sum + count) / (2 * int64_t{count}));
    else if (count > 0)
      mean = roundToInt32(static_cast<double>(sum) / count);
    putDecimal(out, mean);
  } else {
    for (int i = 0; i < kHeights; ++i) {
      if (i) out.put(sep);
      putDecimal(out, static_cast<int32_t>(sum));
    }
  }
}

}  // namespace

TranslationTable::TranslationTable(const std::vector<std::pair<std::string, std::string>>& rows) {
  direct_.fill(-1);
  std::map<double, int32_t> decided;  // value -> index into texts_, -1 for "stays"
  for (const auto& [input, newValue] : rows) {
    double value = leadingNumber(input);
    if (std::isnan(value) || decided.count(value)) continue;  // NaN equals nothing
    int32_t candidate = roundToInt32(leadingNumber(newValue));
    if (candidate == -1) continue;  // no entry: a later row of the same value may decide
    int32_t text = -1;
    if (candidate >= 0) {
      text = static_cast<int32_t>(texts_.size());
      texts_.push_back(decimal(candidate));
      longest_ = std::max(longest_, texts_.back().size());
      PaddedText& padded = padded_.emplace_back();
      std::memcpy(padded.bytes.data(), texts_.back().data(), texts_.back().size());
      padded.size = texts_.back().size();
    }
    decided.emplace(value, text);
  }
  for (const auto& [value, text] : decided) {
    if (value >= 0 && value < kDirect && value == std::floor(value)) {
      direct_[static_cast<size_t>(value)] = text;
      directPadded_[static_cast<size_t>(value)] = static_cast<uint32_t>(text + 1);
    }
    else
      others_.emplace_back(value, text);
  }
  uint8_t shortCount = 0;
  auto addShortField = [&](std::string_view field) {
    const std::string_view replacement = replacementForCode(static_cast<uint32_t>(leadingNumber(field)));
    const std::string_view text = replacement.empty() ? field : replacement;
    PaddedText& padded = shortTexts_[shortCount];
    std::memcpy(padded.bytes.data(), text.data(), text.size());
    padded.size = text.size();
    shortFields_[shortFieldKey(field.data(), field.size())] = shortCount++;
  };
  for (char a = '0'; a <= '9'; ++a) {
    addShortField(std::string(1, a));
    for (char b = '0'; b <= '9'; ++b) addShortField(std::string{a, b});
  }
}

std::optional<TranslationTable> TranslationTable::fromContext(const EngineContext& ctx, const MapWindowState& state) {
  if (state.UseTranslation != 2) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> rows;
  int count = ctx.rowCount(kTranslationListBox);
  rows.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int r = 0; r < count; ++r) rows.emplace_back(ctx.cell(kTranslationListBox, r, 1), ctx.cell(kTranslationListBox, r, 2));
  return TranslationTable(rows);
}

const std::string* TranslationTable::lookup(double value) const {
  int32_t text = -1;
  if (value >= 0 && value < kDirect && value == std::floor(value)) {
    text = direct_[static_cast<size_t>(value)];
  } else {
    auto it = std::lower_bound(others_.begin(), others_.end(), value,
                               [](const std::pair<double, int32_t>& e, double v) { return e.first < v; });
    if (it != others_.end() && it->first == value) text = it->second;
  }
  return text < 0 ? nullptr : &texts_[static_cast<size_t>(text)];
}

const std::string* TranslationTable::replacementFor(std::string_view field) const {
  int32_t v;
  if (plainDigits(field, v) && static_cast<uint32_t>(v) < kDirect) {
    const int32_t text = direct_[static_cast<size_t>(v)];
    return text < 0 ? nullptr : &texts_[static_cast<size_t>(text)];
  }
  return lookup(leadingNumber(field));
}

size_t translatedRoom(size_t bodySize, std::string_view sep, const TranslationTable* table) {
  constexpr size_t kLongestNumber = 11;  // "-2147483648"
  // Every element field replaced by the longest replacement, 16 heights of the longest number, and
  // what a field moved in one piece may write past the end.
  const size_t longest = table ? table->longestReplacement() : 0;
  return bodySize + kElementSeparators * (longest + sep.size()) + sep.size() + kHeights * (kLongestNumber + sep.size()) +
         Cursor::kShort;
}

char* translateLine(char* to, std::string_view body, std::string_view sep, int32_t inForm, int32_t outForm,
                    const TranslationTable* table) {
  Cursor out(to);
  // Every field is read from a padded copy. A tile line's fits on the stack, and its separators are
  // marked all at once.
  if (fieldscan::PaddedCopy<fieldscan::kMaxMarkedBytes> copy; sep.size() == 1 && copy.assign(body)) {
    uint8_t places[fieldscan::Places::kListRoom];
    const size_t count = fieldscan::separatorPlaces(copy.text(), sep[0], sep[0]).list(places);
    places[count] = static_cast<uint8_t>(body.size());
    translate(out, copy.text(), places, count, sep, inForm, outForm, table);
    return out.at();
  }
  const fieldscan::PaddedString padded(body);
  const std::string_view text = padded.text().view();
  std::vector<size_t> places;
  if (!sep.empty())
    for (size_t p = text.find(sep); p != std::string_view::npos; p = text.find(sep, p + sep.size())) places.push_back(p);
  places.push_back(body.size());
  translate(out, padded.text(), places.data(), places.size() - 1, sep, inForm, outForm, table);
  return out.at();
}

void appendTranslatedLine(std::string& out, std::string_view body, std::string_view sep, int32_t inForm,
                          int32_t outForm, const TranslationTable* table) {
  // A tile line's result is made on the stack and appended at once; room in `out` would be filled with
  // zeros first.
  const size_t room = translatedRoom(body.size(), sep, table);
  char local[1024];
  if (room <= sizeof local) {
    out.append(local, static_cast<size_t>(translateLine(local, body, sep, inForm, outForm, table) - local));
    return;
  }
  const size_t start = out.size();
  out.resize(start + room);
  out.resize(static_cast<size_t>(translateLine(out.data() + start, body, sep, inForm, outForm, table) - out.data()));
}

std::string TranslateLine(const std::string& body, const std::string& sep, int32_t inForm, int32_t outForm,
                          const TranslationTable* table) {
  std::string out;
  out.reserve(body.size() + 64);
  appendTranslatedLine(out, body, sep, inForm, outForm, table);
  return out;
}

}  // namespace wendrake
