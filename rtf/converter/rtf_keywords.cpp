/*
 * Maps an RTF control word to an action and applies it to the shared readerState. A constant table
 * gives each keyword a kind and a code, and compile-time code turns that table into hash slots.
 * For each control word, ecTranslateKeyword looks up the row through FindRtfSymbol and branches on
 * its kind. Apart from plain characters, which go straight to ecParseChar, effects are left in
 * readerState fields that outlast the call.
 */
#include "rtf/converter/rtf_keywords.h"

#include <array>

#include "rtf/converter/rtf_converter.h"
#include "rtf/converter/rtf_emit.h"
#include "rtf/converter/rtf_reader_state.h"

// The last column is a character code for symChar rows and an action for symSpecial rows; it is
// not read for the other kinds. Keywords must be unique, since equal ones would compete for one
// slot. A row count below rtfSymbolCount leaves null keywords, which the compile-time length scan
// cannot read.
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

// Documents are full of control words, so the table is reached through a
// collision-free hash index built at compile time instead of a scan of all
// rows; it finds exactly the row a scan would.
constexpr std::size_t keywordLength(const char *keyword)
{
    std::size_t length = 0;
    while (keyword[length] != '\0')
        ++length;
    return length;
}

constexpr RtfKeywordKey keyOfRow(const RtfSymbol &row)
{
    return RtfKeywordKeyOf(row.keyword, keywordLength(row.keyword));
}

constexpr auto indexLayout = rtf_common::LayOutKeywordIndex<rtf_keyword_index::slotCount>(
    rgsymRtf, [](const RtfSymbol &row) { return rtf_keyword_index::SlotOf(keyOfRow(row)); });
// Zero means every row sits in its own home slot, so a new keyword that collides stops the build.
static_assert(indexLayout.longestProbe == 0, "pick another multiplier for the keyword index");

constexpr std::array<rtf_keyword_index::Slot, rtf_keyword_index::slotCount> buildSlots()
{
    std::array<rtf_keyword_index::Slot, rtf_keyword_index::slotCount> slots{};
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const int row = indexLayout.rowAt[slot];
        // A negative row marks an empty slot, which keeps its default value.
        if (row >= 0)
            slots[slot] = {keyOfRow(rgsymRtf[row]), &rgsymRtf[row]};
    }
    return slots;
}

std::int32_t applySpecial(std::int32_t action) noexcept
{
    RtfReaderState &state = readerState;
    if (action == specBinary) {
        // Handled before the destSkip test because raw bytes in a skipped group may contain braces
        // or backslashes. With lParam 5, the next 5 bytes are marked as binary; zero or less
        // leaves the input mode alone.
        if (state.lParam > 0) {
            state.ris = inputBinary;
            state.cbBin = state.lParam;
        }
        return ecSuccess;
    }
    if (state.rds == destSkip)
        return ecSuccess;
    if (action == specHex) {
        state.ris = inputHex;
    } else {
        state.fSkipDestIfUnk = true;
    }
    return ecSuccess;
}

}  // namespace

extern constexpr std::array<rtf_keyword_index::Slot, rtf_keyword_index::slotCount> rtf_keyword_index::slots =
    buildSlots();

const RtfSymbol *FindRtfSymbol(const char *keyword) noexcept
{
    const std::size_t length = keywordLength(keyword);
    // A longer word cannot fit in a key, so it is reported as unknown.
    if (length == 0 || length > rtfKeywordKeyBytes)
        return nullptr;
    return FindRtfKeyword(RtfKeywordKeyOf(keyword, length));
}

// The length for \bin comes from readerState.lParam, not from parameter, so it must be set before
// this call.
std::int32_t ecTranslateKeyword(const char *keyword, [[maybe_unused]] std::int32_t parameter,
                                [[maybe_unused]] bool hasParameter) noexcept
{
    RtfReaderState &state = readerState;
    const RtfSymbol *symbol = FindRtfSymbol(keyword);
    if (symbol == nullptr) {
        // In {\*\foo text}, \* sets the flag and the unknown \foo then skips the text; without \*,
        // only \foo itself is ignored.
        if (state.fSkipDestIfUnk)
            state.rds = destSkip;
        state.fSkipDestIfUnk = false;
        return ecSuccess;
    }
    // Must be cleared before the switch, because applySpecial may set it again for \*.
    state.fSkipDestIfUnk = false;
    switch (symbol->kind) {
    case symChar:
        return ecParseChar(symbol->code);
    case symDest:
        state.rds = destSkip;
        return ecSuccess;
    case symProp:
        // Has no effect, but being in the table keeps \* from skipping the group.
        return ecSuccess;
    case symSpecial:
        return applySpecial(symbol->code);
    }
    return ecSuccess;
}
