#include "mapdata/tilelinetranslation.h"

#include <algorithm>
#include <cmath>
#include <map>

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

// Fields are a few characters long: a plain loop finds their end sooner than a library search.
struct OneCharSeparator {
  char c;
  size_t operator()(std::string_view text, size_t from) const {
    for (size_t i = from; i < text.size(); ++i)
      if (text[i] == c) return i;
    return std::string_view::npos;
  }
};
struct TextSeparator {
  std::string_view sep;
  size_t operator()(std::string_view text, size_t from) const {
    return sep.empty() ? std::string_view::npos : text.find(sep, from);
  }
};

template <class FindSeparator>
void translate(std::string& out, std::string_view body, std::string_view sep, FindSeparator findSep, int32_t inForm,
               int32_t outForm, const TranslationTable* table) {
  // The leading separator and the one after each of the 16 element fields.
  constexpr int kElementSeparators = 17;
  constexpr int kHeights = 16;

  size_t fieldStart = 0;
  int separators = 0;
  while (separators < kElementSeparators) {
    size_t p = findSep(body, fieldStart);
    if (p == std::string_view::npos) break;
    if (p > fieldStart) {
      std::string_view field = body.substr(fieldStart, p - fieldStart);
      const std::string* replacement = table ? table->replacementFor(field) : nullptr;
      if (replacement)
        out += *replacement;
      else
        out += field;
    }
    out += sep;
    ++separators;
    fieldStart = p + sep.size();
  }

  std::string_view rest = body.substr(fieldStart);
  if (inForm == outForm) {
    out += rest;
    return;
  }

  // The caller puts the new index right in front of the result: without a separator of the body
  // in front of them, the heights would run into that index.
  if (separators == 0) out += sep;

  int32_t heights[kHeights] = {};
  int count = 0;
  size_t pos = 0;
  while (count < kHeights) {
    size_t p = findSep(rest, pos);
    size_t end = p == std::string_view::npos ? rest.size() : p;
    if (end > pos) heights[count++] = wholeNumber(rest.substr(pos, end - pos));
    if (p == std::string_view::npos) break;
    pos = p + sep.size();
  }

  if (outForm == 2) {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += heights[i];
    out += decimal(count ? roundToInt32(static_cast<double>(sum) / count) : 0);
  } else {
    std::string height = decimal(heights[0]);
    for (int i = 0; i < kHeights; ++i) {
      if (i) out += sep;
      out += height;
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
    }
    decided.emplace(value, text);
  }
  for (const auto& [value, text] : decided) {
    if (value >= 0 && value < kDirect && value == std::floor(value))
      direct_[static_cast<size_t>(value)] = text;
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
  if (plainDigits(field, v) && v < kDirect) {
    int32_t text = direct_[static_cast<size_t>(v)];
    return text < 0 ? nullptr : &texts_[static_cast<size_t>(text)];
  }
  return lookup(leadingNumber(field));
}

void appendTranslatedLine(std::string& out, std::string_view body, std::string_view sep, int32_t inForm,
                          int32_t outForm, const TranslationTable* table) {
  if (sep.size() == 1)
    translate(out, body, sep, OneCharSeparator{sep[0]}, inForm, outForm, table);
  else
    translate(out, body, sep, TextSeparator{sep}, inForm, outForm, table);
}

std::string TranslateLine(const std::string& body, const std::string& sep, int32_t inForm, int32_t outForm,
                          const TranslationTable* table) {
  std::string out;
  out.reserve(body.size() + 64);
  appendTranslatedLine(out, body, sep, inForm, outForm, table);
  return out;
}

}  // namespace wendrake
