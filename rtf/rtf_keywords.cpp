/*
 * Turns one control word or symbol handed over by the tokenizer into an emitted character or a
 * change of reader state. ecTranslateKeyword finds the row through FindRtfSymbol, whose index is
 * computed from rgsymRtf at compile time, and then acts by the row's kind. Its effects stay in the
 * shared readerState: rds decides whether text is dropped, ris how the next bytes are read and
 * cbBin how many raw bytes follow. A word's number must already be in lParam, and calls must come
 * in document order, because fSkipDestIfUnk carries over from one call to the next.
 */
#include "rtf_keywords.h"

#include <array>

#include "rtf_converter.h"
#include "rtf_emit.h"
#include "rtf_reader_state.h"

// Being constexpr lets buildIndex read the rows at compile time. Codes 10 and 13 come out as a
// space in normal input, since emitCode maps line breaks, so \par separates words without starting
// a new line.
extern constexpr RtfSymbol rgsymRtf[rtfSymbolCount] = {
    {"par", symChar, 10},
    {"\x0a", symChar, 10},
    {"\x0d", symChar, 10},
    {"tab", symChar, 9},
    {"ldblquote", symChar, 34},
    {"rdblquote", symChar, 34},
    {"{", symChar, 123},
    {"}", symChar, 125},
    {"\\", symChar, 92},

    {"bin", symSpecial, specBinary},
    {"'", symSpecial, specHex},
    {"*", symSpecial, specSkipUnknown},

    {"author", symDest, 0},
    {"buptim", symDest, 0},
    {"colortbl", symDest, 0},
    {"comment", symDest, 0},
    {"creatim", symDest, 0},
    {"doccomm", symDest, 0},
    {"fonttbl", symDest, 0},
    {"footer", symDest, 0},
    {"footerf", symDest, 0},
    {"footerl", symDest, 0},
    {"footerr", symDest, 0},
    {"footnote", symDest, 0},
    {"ftncn", symDest, 0},
    {"ftnsep", symDest, 0},
    {"ftnsepc", symDest, 0},
    {"header", symDest, 0},
    {"headerf", symDest, 0},
    {"headerl", symDest, 0},
    {"headerr", symDest, 0},
    {"info", symDest, 0},
    {"keywords", symDest, 0},
    {"operator", symDest, 0},
    {"pict", symDest, 0},
    {"printim", symDest, 0},
    {"revtim", symDest, 0},
    {"rxe", symDest, 0},
    {"stylesheet", symDest, 0},
    {"subject", symDest, 0},
    {"tc", symDest, 0},
    {"title", symDest, 0},
    {"txe", symDest, 0},
    {"xe", symDest, 0},

    {"b", symProp, 0},
    {"u", symProp, 0},
    {"i", symProp, 0},
    {"li", symProp, 0},
    {"ri", symProp, 0},
    {"fi", symProp, 0},
    {"cols", symProp, 0},
    {"sbknone", symProp, 0},
    {"sbkcol", symProp, 0},
    {"sbkeven", symProp, 0},
    {"sbkodd", symProp, 0},
    {"sbkpage", symProp, 0},
    {"pgnx", symProp, 0},
    {"pgny", symProp, 0},
    {"pgndec", symProp, 0},
    {"pgnucrm", symProp, 0},
    {"pgnlcrm", symProp, 0},
    {"pgnucltr", symProp, 0},
    {"pgnlcltr", symProp, 0},
    {"qc", symProp, 0},
    {"ql", symProp, 0},
    {"qr", symProp, 0},
    {"qj", symProp, 0},
    {"paperw", symProp, 0},
    {"paperh", symProp, 0},
    {"margl", symProp, 0},
    {"margr", symProp, 0},
    {"margt", symProp, 0},
    {"margb", symProp, 0},
    {"pgnstart", symProp, 0},
    {"facingp", symProp, 0},
    {"landscape", symProp, 0},
};

namespace {

// Documents are full of control words, so the table is reached through an
// open-addressing hash index built at compile time instead of a scan of all
// rows, and control symbols through a table by their one byte; both find
// exactly the row a scan would.
constexpr std::size_t indexSlots = 256;
constexpr std::int8_t emptySlot = -1;

// A row number must fit in int8_t, so the table can grow to 128 rows before this type has to
// widen.
struct IndexSlot {
  std::int8_t row;
  std::uint8_t keywordLength;
};

constexpr std::size_t keywordLength(const char *keyword) {
  std::size_t length = 0;
  while (keyword[length] != '\0') ++length;
  return length;
}

constexpr std::uint32_t hashSeed = 2166136261u;

// One FNV-1a step; the unsigned product wraps by design. From the seed, "li" leaves 70 as the low
// byte, so its probe starts at slot 70.
constexpr std::uint32_t hashStep(std::uint32_t hash, unsigned char byte) { return (hash ^ byte) * 16777619u; }

constexpr std::uint32_t keywordHash(const char *keyword, std::size_t length) {
  std::uint32_t hash = hashSeed;
  for (std::size_t i = 0; i < length; ++i) hash = hashStep(hash, static_cast<unsigned char>(keyword[i]));
  return hash;
}

struct KeywordIndex {
  IndexSlot words[indexSlots];
  std::int8_t symbols[256];  // rows of one-byte keywords by their byte
};

// Each row takes the first free slot at or after its hash, wrapping from 255 to 0. The 76 rows
// leave 180 slots empty, which is what ends both this search and the one in FindRtfSymbol.
constexpr KeywordIndex buildIndex() {
  KeywordIndex index{};
  for (auto &slot : index.words) slot = {emptySlot, 0};
  for (auto &symbol : index.symbols) symbol = emptySlot;
  for (int row = 0; row < rtfSymbolCount; ++row) {
    const char *keyword = rgsymRtf[row].keyword;
    const std::size_t length = keywordLength(keyword);
    if (length == 1) index.symbols[static_cast<unsigned char>(keyword[0])] = static_cast<std::int8_t>(row);
    std::size_t slot = keywordHash(keyword, length) % indexSlots;
    while (index.words[slot].row != emptySlot) slot = (slot + 1) % indexSlots;
    index.words[slot] = {static_cast<std::int8_t>(row), static_cast<std::uint8_t>(length)};
  }
  return index;
}

constexpr KeywordIndex keywordIndex = buildIndex();

std::int32_t applySpecial(std::int32_t action) noexcept {
  RtfReaderState &state = readerState;
  if (action == specBinary) {
    // The count comes from lParam because the parameter has been cut to 32 bits. This runs before
    // the destSkip test: raw bytes in a skipped group must still be stepped over, or a brace among
    // them would open or close a group.
    if (state.lParam > 0) {
      state.ris = inputBinary;
      state.cbBin = state.lParam;
    }
    return ecSuccess;
  }
  // In skipped text the two hex digits then pass as plain bytes and are dropped, so a bad digit
  // there cannot fail the conversion.
  if (state.rds == destSkip) return ecSuccess;
  if (action == specHex) {
    state.ris = inputHex;
  } else {
    state.fSkipDestIfUnk = true;
  }
  return ecSuccess;
}

}  // namespace

const RtfSymbol *FindRtfSymbol(const char *keyword) noexcept {
  const auto *bytes = reinterpret_cast<const unsigned char *>(keyword);
  // The byte is read as unsigned, so values from 0x80 up stay valid indexes.
  if (bytes[0] != '\0' && bytes[1] == '\0') {
    const std::int8_t row = keywordIndex.symbols[bytes[0]];
    return row == emptySlot ? nullptr : &rgsymRtf[row];
  }
  // Length and hash in one pass; keywords are short, so the comparisons
  // below are inline rather than library calls.
  std::size_t length = 0;
  std::uint32_t hash = hashSeed;
  for (; bytes[length] != '\0'; ++length) hash = hashStep(hash, bytes[length]);
  // An empty slot proves the keyword absent, as rows are never removed. An empty keyword, from a
  // backslash before a zero byte, starts at slot 197 and matches no row's length, so it ends as
  // unknown.
  for (std::size_t slot = hash % indexSlots; keywordIndex.words[slot].row != emptySlot;
       slot = (slot + 1) % indexSlots) {
    const IndexSlot &entry = keywordIndex.words[slot];
    if (entry.keywordLength != length) continue;
    const char *candidate = rgsymRtf[entry.row].keyword;
    std::size_t i = 0;
    while (i < length && candidate[i] == keyword[i]) ++i;
    if (i == length) return &rgsymRtf[entry.row];
  }
  return nullptr;
}

std::int32_t ecTranslateKeyword(const char *keyword, [[maybe_unused]] std::int32_t parameter,
                                [[maybe_unused]] bool hasParameter) noexcept {
  RtfReaderState &state = readerState;
  const RtfSymbol *symbol = FindRtfSymbol(keyword);
  if (symbol == nullptr) {
    // In {\*\bkmkstart x} the symbol \* sets the flag, the unknown word then turns on skipping,
    // and the closing brace restores the saved rds.
    if (state.fSkipDestIfUnk) state.rds = destSkip;
    state.fSkipDestIfUnk = false;
    return ecSuccess;
  }
  // Cleared before the dispatch, because \* sets it again in applySpecial; clearing it afterwards
  // would undo that.
  state.fSkipDestIfUnk = false;
  switch (symbol->kind) {
    case symChar:
      return ecParseChar(symbol->code);
    case symDest:
      state.rds = destSkip;
      return ecSuccess;
    case symProp:
      return ecSuccess;
    case symSpecial:
      return applySpecial(symbol->code);
  }
  return ecSuccess;
}
