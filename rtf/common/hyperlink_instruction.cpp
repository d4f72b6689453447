/*
 * Splits a field's instruction into tokens and walks them once, keeping the address and the place.
 * HyperlinkTarget drives an InstructionTokens cursor: the first token must be the field name, and
 * each later one is either an argument or a switch that may take the next token. The cursor only
 * views the caller's text, while tokens own theirs, because removing escapes can shorten it.
 * Trimming waits until the tokens are read.
 */
#include "rtf/common/hyperlink_instruction.h"

#include <cstddef>

#include "rtf/common/byte_scan.h"

namespace rtf_common {

namespace {

// The UTF-8 forms of U+201C and U+201D. OpeningQuote steps over either by the length of the left
// one, which works because both are three bytes.
constexpr std::string_view kLeftCurlyQuote = "\xE2\x80\x9C";
constexpr std::string_view kRightCurlyQuote = "\xE2\x80\x9D";

// A fixed set, since std::isspace depends on the locale and is undefined for negative char values.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and non-ASCII
// letters would be trimmed away.
bool IsSpaceOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
}

// The result views the same characters as the argument, so it must not outlive them.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpaceOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpaceOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads the instruction a token at a time: a quoted argument, a switch
// (\ and its character) or a run of other characters.
class InstructionTokens {
public:
    explicit InstructionTokens(std::string_view text) : text_(text) {}

    struct Token {
        std::string text;
        bool is_switch = false;
    };

    // Gives nothing only at the end of the text; otherwise the cursor moves on, so a loop over it
    // ends. An empty quoted argument is still a token, with empty text.
    std::optional<Token> Next()
    {
        while (at_ < text_.size() && IsSpace(text_[at_]))
            ++at_;
        if (at_ == text_.size())
            return std::nullopt;
        Token token;
        if (const std::string_view close = OpeningQuote(); !close.empty()) {
            while (at_ < text_.size() && !Rest().starts_with(close)) {
                // A backslash before any other character is kept: both C:\\docs and C:\docs in
                // quotes give C:\docs.
                if (text_[at_] == '\\' && (Rest().substr(1).starts_with('\\') || Rest().substr(1).starts_with(close))) {
                    ++at_;
                    if (text_[at_] != '\\') {  // the escaped closing quote, whole
                        token.text += close;
                        at_ += close.size();
                        continue;
                    }
                }
                token.text += text_[at_++];
            }
            // A quote that is never closed runs to the end of the text, where there is nothing to
            // step over.
            if (at_ < text_.size())
                at_ += close.size();
            return token;
        }
        // A lone backslash at the very end is no switch and is read as an unquoted argument.
        if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
            // The switch is the backslash and one character, whole.
            token.is_switch = true;
            token.text = AsciiLower(text_[at_ + 1]);
            at_ += 2;
            // Steps over the continuation bytes of a UTF-8 character, which would otherwise start
            // an argument of their own. Only its first byte is kept as the switch's text.
            while (at_ < text_.size() && (static_cast<unsigned char>(text_[at_]) & 0xC0) == 0x80)
                ++at_;
            return token;
        }
        const std::size_t start = at_;
        // A backslash does not end the run, so an unquoted C:\docs stays one argument.
        while (at_ < text_.size() && !IsSpace(text_[at_]) && !AtQuote())
            ++at_;
        token.text.assign(text_.substr(start, at_ - start));
        return token;
    }

    // Whether the next token is a switch, without reading it.
    bool SwitchIsNext()
    {
        // Moving the cursor over white space is harmless here, as Next skips it too.
        while (at_ < text_.size() && IsSpace(text_[at_]))
            ++at_;
        return at_ + 1 < text_.size() && text_[at_] == '\\';
    }

private:
    std::string_view Rest() const { return text_.substr(at_); }

    // The cursor must be before the end of the text, here and in OpeningQuote.
    bool AtQuote() const
    {
        return text_[at_] == '"' || Rest().starts_with(kLeftCurlyQuote) || Rest().starts_with(kRightCurlyQuote);
    }

    // At a quote: steps over it and gives the quote that closes it.
    std::string_view OpeningQuote()
    {
        if (text_[at_] == '"') {
            ++at_;
            return "\"";
        }
        if (Rest().starts_with(kLeftCurlyQuote) || Rest().starts_with(kRightCurlyQuote)) {
            at_ += kLeftCurlyQuote.size();
            return kRightCurlyQuote;
        }
        return {};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool IsHyperlinkName(std::string_view name)
{
    static constexpr std::string_view kName = "hyperlink";
    if (name.size() != kName.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (AsciiLower(name[i]) != kName[i])
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> HyperlinkTarget(std::string_view instruction)
{
    InstructionTokens tokens(instruction);
    const std::optional<InstructionTokens::Token> name = tokens.Next();
    if (!name || name->is_switch || !IsHyperlinkName(name->text))
        return std::nullopt;
    std::optional<std::string> address;
    std::string place;
    while (std::optional<InstructionTokens::Token> token = tokens.Next()) {
        if (!token->is_switch) {
            // An empty address counts as given, so a later argument cannot replace it: HYPERLINK
            // "" \l "top" gives #top.
            if (!address)
                address = std::move(token->text);
            continue;
        }
        // \l names a place, \o a tooltip and \t a target frame, each with an
        // argument; \m and \n stand alone.
        const char letter = token->text[0];
        // In \l \o "tip" the first switch has no argument; the check leaves \o to be read as a
        // switch, which then takes the tip.
        if ((letter == 'l' || letter == 'o' || letter == 't') && !tokens.SwitchIsNext()) {
            std::optional<InstructionTokens::Token> argument = tokens.Next();
            if (letter == 'l' && argument)
                place = std::move(argument->text);
        }
    }
    std::string target(address ? Trimmed(*address) : std::string_view());
    if (const std::string_view trimmed_place = Trimmed(place); !trimmed_place.empty()) {
        target += '#';
        target += trimmed_place;
    }
    // Reached with nothing left when both parts were absent or held only blanks.
    if (target.empty())
        return std::nullopt;
    return target;
}

}  // namespace rtf_common
