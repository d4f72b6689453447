// What the reader asks of its output. A text output takes the document's
// text, already decoded: characters as UTF-8 or as code points (never a
// UTF-16 unit; the reader pairs surrogates), line, cell and row ends, and
// may offer room that the reader's fast loop writes straight into. A
// formatting output is also told of groups, of \bin data and of every
// control word in text, and may read destinations that text skips.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rtf_text {

// What a formatting output makes of a control word it was offered.
enum class WordOutcome : std::uint8_t {
    kNotMine,          // the reader acts on it as it would for text
    kHandled,          // the output acted on it; the reader does nothing more
    kReadDestination,  // a destination the output reads, even after \*
    kSkipDestination,  // a destination whose text the output drops
};

template <typename Output>
concept ReadsText = requires(Output &output, const char *text, std::size_t length, const char (&mapped)[4],
                             char32_t code_point)
{
    // Set once the output takes no more: the reader stops.
    {
        output.Cut()
        } -> std::same_as<bool>;
    // Room for up to `characters` characters of at most four bytes each,
    // each stored with a four-byte write from `out` on; Commit says where
    // the writing ended and how many characters it wrote.
    {
        output.Reserve().out
        } -> std::convertible_to<char *>;
    {
        output.Reserve().characters
        } -> std::convertible_to<std::size_t>;
    output.Commit(output.Reserve().out, length);
    // A run of ASCII bytes other than zero, one character each.
    output.Ascii(text, length);
    // One character in UTF-8 (a double-byte page may map a pair of bytes to
    // two characters, of up to six bytes, counted as one).
    output.Utf8(text, length);
    // One character of at most four UTF-8 bytes, from four readable bytes.
    output.Mapped(mapped, length);
    // One character; the output drops U+0000.
    output.CodePoint(code_point);
    output.LineBreak();
    output.CellEnd();
    output.RowEnd();
};

template <typename Output>
concept ReadsFormatting = ReadsText<Output> &&
    requires(Output &output, std::string_view name, std::uint64_t packed, std::int64_t parameter, bool flag,
             const unsigned char *data, std::size_t length)
{
    output.OpenGroup();
    output.CloseGroup();
    // The bytes of \binN in text.
    output.Binary(data, length);
    // A control word in text, with its letters packed as the reader packs
    // them, its parameter, and whether it followed \*.
    {
        output.Word(name, packed, parameter, flag, flag)
        } -> std::same_as<WordOutcome>;
};

template <typename Output>
concept ReadsFontTable = ReadsFormatting<Output> &&
    requires(Output &output, const unsigned char *p, std::string_view name, std::uint64_t packed,
             std::int64_t parameter, bool flag)
{
    // A run of the table's text (a font's name and its ";"), as bytes.
    output.FontTableText(p, p);
    // Anything else of its text: an escape, a symbol, a raw byte's character.
    output.FontTableOther();
    // A control word of the table, before the reader acts on it.
    output.FontTableWord(name, packed, parameter, flag);
};

}  // namespace rtf_text
