// Rewriting the body of a tile line (or indexed record) from one form into the other: element codes
// mapped through the active element translation table, heights carried between the one height of
// the CC2 form and the sixteen of the CC3+ form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mapdata/mapwindowstate.h"
#include "platform/io/enginecontext.h"

namespace wendrake {

// The list box the translation table lives in while the map tool window is open.
inline constexpr const char* kTranslationListBox = "TranslationListBox";

// The element mapping of a translation table, taken once per run: the list box cannot change while
// an engine runs, and one lookup per element field must stay cheap on big maps.
//
// For an element value, the first row whose Input Value equals it numerically and whose New Value
// (rounded to a whole number) is not -1 decides: a New Value of 0 or more replaces the field by that
// number, any other negative one leaves the field as it stood. No deciding row: the field stays.
class TranslationTable {
  struct PaddedText;

 public:
  // Whole values 0 .. kDirect-1 (every code the games use) are found by index, fields of one or two
  // digits by their bytes; the rest by search.
  static constexpr uint32_t kDirect = 1024;
  // The bytes readable from the start of a replacement text of a small code.
  static constexpr size_t kPaddedBytes = 16;

  // Rows as (Input Value, New Value) cell texts, in list order.
  explicit TranslationTable(const std::vector<std::pair<std::string, std::string>>& rows);

  // The table of the window while it is in use (UseTranslation 2); nothing otherwise.
  static std::optional<TranslationTable> fromContext(const EngineContext& ctx, const MapWindowState& state);

  // The replacement text of an element field, or nullptr when the field stays as it stood.
  const std::string* replacementFor(std::string_view field) const;
  // The same for a field of digits of a value below kDirect, as nearly every element field is: the text
  // with kPaddedBytes readable from its start, an empty view where the field stays.
  std::string_view replacementForCode(uint32_t value) const {
    // Without a branch: whether a field is replaced changes from field to field beyond guessing.
    const PaddedText& text = padded_[directPadded_[value]];
    return std::string_view(text.bytes.data(), text.size);
  }
  // What fields of one or two bytes become, nearly every element field of the games: the replacement
  // or the field itself, with kPaddedBytes readable from its start, found by the field's bytes without
  // reading them as a number. Plain places in the table, taken once per line: while a line's bytes are
  // written the compiler cannot tell that they leave the table alone, and would fetch its places again
  // for every field.
  class ShortFields {
   public:
    // The text of the `size` bytes at `field`; false where they are not one or two digits. Whatever
    // they are, their first and last byte are read without a branch (the byte in front of a field of
    // no bytes, which must be readable), and `text` is then no text to use.
    bool text(const char* field, size_t size, std::string_view& text) const {
      const uint8_t entry = index_[shortFieldKey(field, size)];
      const PaddedText& padded = texts_[entry];
      text = std::string_view(padded.bytes.data(), padded.size);
      return entry != kNoDigits && size - 1 < 2;
    }

   private:
    friend class TranslationTable;
    const uint8_t* index_ = nullptr;
    const PaddedText* texts_ = nullptr;
  };
  ShortFields shortFields() const {
    ShortFields fields;
    fields.index_ = shortFields_.data();
    fields.texts_ = shortTexts_.data();
    return fields;
  }
  // The length of the longest replacement text.
  size_t longestReplacement() const { return longest_; }

 private:
  const std::string* lookup(double value) const;

  std::array<int32_t, kDirect> direct_;  // index into texts_, -1 for "stays"
  std::vector<std::pair<double, int32_t>> others_;  // sorted by value
  std::vector<std::string> texts_;
  // The texts again, each of at most 11 characters, padded; the first is empty, for the fields that
  // stay, and directPadded_ holds the index of each whole value's.
  struct PaddedText {
    std::array<char, kPaddedBytes> bytes{};
    size_t size = 0;
  };
  std::vector<PaddedText> padded_{PaddedText{}};
  std::array<uint32_t, kDirect> directPadded_{};
  // What each field of one or two digits becomes, and its index into shortTexts_ by the field's bytes;
  // kNoDigits, whose text is empty, for all other bytes.
  static constexpr uint8_t kNoDigits = 0xFF;
  std::vector<PaddedText> shortTexts_ = std::vector<PaddedText>(kNoDigits + 1);
  std::vector<uint8_t> shortFields_ = std::vector<uint8_t>(0x20000, kNoDigits);
  // The first byte and the last in the low bytes, and one byte told from two by the bit above them,
  // without a branch: which it is changes from field to field beyond guessing. A field of another size
  // gives some key of the table; for one of no bytes, the byte in front of it is read.
  static uint32_t shortFieldKey(const char* field, size_t size) {
    const char* last = field + static_cast<std::ptrdiff_t>(size) - 1;
    return ((static_cast<uint32_t>(static_cast<uint8_t>(field[0])) |
             static_cast<uint32_t>(static_cast<uint8_t>(*last)) << 8) +
            (static_cast<uint32_t>(2 - size) << 16)) &
           0x1FFFF;
  }
  size_t longest_ = 0;
};

// The rewritten body: the element fields (mapped when `table` is given) with their separators,
// then the height part, copied when the forms are equal and converted otherwise.
std::string TranslateLine(const std::string& body, const std::string& sep, int32_t inForm, int32_t outForm,
                          const TranslationTable* table);
// The same, appended to `out`.
void appendTranslatedLine(std::string& out, std::string_view body, std::string_view sep, int32_t inForm,
                          int32_t outForm, const TranslationTable* table);
// The same, written at `to`, where the engines gather their lines; returns the end. The room at `to`
// must take translatedRoom() bytes, some of which may be written past the end.
size_t translatedRoom(size_t bodySize, std::string_view sep, const TranslationTable* table);
char* translateLine(char* to, std::string_view body, std::string_view sep, int32_t inForm, int32_t outForm,
                    const TranslationTable* table);

}  // namespace wendrake
