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

int32_t wholeNumber(std::string_view field) {
  int32_t v;
  return plainDigits(field, v) ? v : roundToInt32(leadingNumber(field));
}

// The fields of a body with a separator of any length, each found by a search.
class SearchedFields {
 public:
  SearchedFields(std::string_view body, std::string_view sep) : text_(body), sep_(sep) {}
  std::string_view text() const { return text_; }
  // Where the separator after a field beginning at `from` stands; npos where none follows.
  size_t separator(size_t from) const {
    if (sep_.empty()) return std::string_view::npos;
    if (sep_.size() > 1) return text_.find(sep_, from);
    // Fields are a few characters long: a plain loop finds their end sooner than a library search.
    for (size_t i = from; i < text_.size(); ++i)
      if (text_[i] == sep_[0]) return i;
    return std::string_view::npos;
  }
  // Whether the field of `n` bytes at `from` is a run of digits; its value where it is.
  bool digits(size_t from, size_t n, int32_t& value) const { return plainDigits(text_.substr(from, n), value); }
  // Writes a field of the text or a replacement of the table.
  template <class Out>
  void put(Out& out, std::string_view bytes) const {
    out.put(bytes);
  }

 private:
  std::string_view text_;
  std::string_view sep_;
};

// The fields of a body of up to fieldscan::kMaxMarkedBytes bytes with a one-byte separator: a padded
// copy, whose separators are marked all at once and whose fields of up to seven digits are read as
// one word each. A tile line's 33 fields are found without a loop that stops at each.
class MaskedFields {
 public:
  static bool fits(std::string_view body, std::string_view sep) {
    return sep.size() == 1 && body.size() <= fieldscan::kMaxMarkedBytes;
  }
  MaskedFields(std::string_view body, char sep)
      : text_(copied(body)), separators_(fieldscan::separatorPlaces(text_, sep, sep)) {}
  std::string_view text() const { return text_; }
  // Asked for in order, as the fields follow each other: each is the next mark taken.
  size_t separator(size_t from) {
    size_t p;
    do {
      p = separators_.take();
    } while (p < from);
    return p == text_.size() ? std::string_view::npos : p;
  }
  bool digits(size_t from, size_t n, int32_t& value) const {
    uint32_t v = 0;
    if (n == 0 || n > 7) return plainDigits(text_.substr(from, n), value);
    if (!fieldscan::shortDigits(text_.data() + from, n, v)) return false;
    value = static_cast<int32_t>(v);
    return true;
  }
  // A field of the padded text, or a padded replacement, has eight readable bytes.
  template <class Out>
  void put(Out& out, std::string_view bytes) const {
    out.putShort(bytes);
  }

 private:
  std::string_view copied(std::string_view body) {
    if (!body.empty()) std::memcpy(bytes_, body.data(), body.size());
    std::memset(bytes_ + body.size(), 0, fieldscan::kPadding);
    return std::string_view(bytes_, body.size());
  }

  char bytes_[fieldscan::kMaxMarkedBytes + fieldscan::kPadding];
  std::string_view text_;
  fieldscan::Places separators_;
};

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
  // The same for bytes with eight readable from their start, into room with eight to spare: most are
  // one to three bytes, moved as one word.
  void putShort(std::string_view bytes) {
    if (bytes.size() <= 8)
      std::memcpy(p_, bytes.data(), 8);
    else
      std::memcpy(p_, bytes.data(), bytes.size());
    p_ += bytes.size();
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

template <class Fields>
void translate(std::string& result, Fields& fields, std::string_view sep, int32_t inForm, int32_t outForm,
               const TranslationTable* table) {
  // The leading separator and the one after each of the 16 element fields.
  constexpr int kElementSeparators = 17;
  constexpr int kHeights = 16;
  constexpr size_t kLongestNumber = 11;  // "-2147483648"
  const std::string_view body = fields.text();

  // The most the result can take: every element field replaced by the longest replacement, and 16
  // heights of the longest number.
  // A tile line's result is made on the stack and appended at once; room in `result` would be
  // filled with zeros first.
  const size_t longest = table ? table->longestReplacement() : 0;
  const size_t room = body.size() + kElementSeparators * (longest + sep.size()) + sep.size() +
                      kHeights * (kLongestNumber + sep.size()) + 8;
  char local[1024];
  const bool onStack = room <= sizeof local;
  const size_t start = result.size();
  if (!onStack) result.resize(start + room);
  Cursor out(onStack ? local : result.data() + start);
  auto finish = [&] {
    if (onStack)
      result.append(local, static_cast<size_t>(out.at() - local));
    else
      result.resize(static_cast<size_t>(out.at() - result.data()));
  };

  size_t fieldStart = 0;
  int separators = 0;
  while (separators < kElementSeparators) {
    const size_t p = fields.separator(fieldStart);
    if (p == std::string_view::npos) break;
    if (p > fieldStart) {
      const std::string_view field = body.substr(fieldStart, p - fieldStart);
      int32_t v;
      if (table && fields.digits(fieldStart, field.size(), v) && static_cast<uint32_t>(v) < TranslationTable::kDirect) {
        const std::string_view replacement = table->replacementForCode(static_cast<uint32_t>(v));
        fields.put(out, replacement.empty() ? field : replacement);
      } else {
        const std::string* replacement = table ? table->replacementFor(field) : nullptr;
        out.put(replacement ? std::string_view(*replacement) : field);
      }
    }
    out.putSeparator(sep);
    ++separators;
    fieldStart = p + sep.size();
  }

  std::string_view rest = body.substr(fieldStart);
  if (inForm == outForm) {
    out.put(rest);
    finish();
    return;
  }

  // The caller puts the new index right in front of the result: without a separator of the body
  // in front of them, the heights would run into that index.
  if (separators == 0) out.put(sep);

  int32_t heights[kHeights] = {};
  int count = 0;
  size_t pos = fieldStart;
  while (count < kHeights) {
    const size_t p = fields.separator(pos);
    const size_t end = p == std::string_view::npos ? body.size() : p;
    if (end > pos) {
      int32_t v;
      heights[count++] = fields.digits(pos, end - pos, v) ? v : wholeNumber(body.substr(pos, end - pos));
    }
    if (p == std::string_view::npos) break;
    pos = p + sep.size();
  }

  if (outForm == 2) {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += heights[i];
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
      putDecimal(out, heights[0]);
    }
  }
  finish();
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

void appendTranslatedLine(std::string& out, std::string_view body, std::string_view sep, int32_t inForm,
                          int32_t outForm, const TranslationTable* table) {
  if (MaskedFields::fits(body, sep)) {
    MaskedFields fields(body, sep[0]);
    translate(out, fields, sep, inForm, outForm, table);
  } else {
    SearchedFields fields(body, sep);
    translate(out, fields, sep, inForm, outForm, table);
  }
}

std::string TranslateLine(const std::string& body, const std::string& sep, int32_t inForm, int32_t outForm,
                          const TranslationTable* table) {
  std::string out;
  out.reserve(body.size() + 64);
  appendTranslatedLine(out, body, sep, inForm, outForm, table);
  return out;
}

}  // namespace wendrake
