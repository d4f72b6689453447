/*
 * Turns an RtfInfo into an ordered run of key and value calls on an RtfInfoWriter, and supplies
 * one such writer that builds JSON text in a string. WriteRtfInfo alone decides which members
 * appear and in what order, so output forms differ only in how a writer renders them. Optional
 * values pass through small helpers that skip the absent ones. Links arrive one by one between a
 * begin and an end call, which lets an interrupt check stop a long list midway. The JSON writer
 * appends to a single buffer and is complete only after its Finish.
 */
#include "rtf/info/info_json.h"

#include <cstdio>

namespace {

// An empty text is still a value: a title of "" is written, and only an absent one is skipped.
void WriteText(RtfInfoWriter &writer, std::string_view key, const std::optional<std::string> &value)
{
    if (value)
        writer.Text(key, *value);
}

void WriteString(RtfInfoWriter &writer, std::string_view key, const std::optional<std::string> &value)
{
    if (value)
        writer.String(key, *value);
}

// One template serves the 32-bit, signed 64-bit and unsigned 64-bit optionals; the cast brings
// them to the one integer type that Number takes.
template <typename Integer>
void WriteNumber(RtfInfoWriter &writer, std::string_view key, const std::optional<Integer> &value)
{
    if (value)
        writer.Number(key, static_cast<std::int64_t>(*value));
}

class JsonTextWriter final : public RtfInfoWriter {
public:
    void Bool(std::string_view key, bool value) override { Raw(key, value ? "true" : "false"); }
    void Number(std::string_view key, std::int64_t value) override { Raw(key, std::to_string(value)); }
    void Text(std::string_view key, std::string_view value) override { String(key, value); }
    void String(std::string_view key, std::string_view value) override
    {
        Key(key);
        Quoted(value);
    }
    void Counts(std::string_view key, const std::vector<RtfInfo::PictureCount> &counts) override
    {
        Key(key);
        out_ += '{';
        // Separators go by index here, because Key's comma test applies to members of the outer
        // object only.
        for (std::size_t i = 0; i < counts.size(); ++i) {
            if (i > 0)
                out_ += ", ";
            Quoted(counts[i].kind);
            out_ += ": " + std::to_string(counts[i].count);
        }
        out_ += '}';
    }
    void BeginLinks(std::string_view key) override
    {
        Key(key);
        out_ += '[';
        // Links come without an index, so this flag tells Link whether a comma is due; an empty
        // list gives "[]".
        first_link_ = true;
    }
    void Link(std::string_view value) override
    {
        if (!first_link_)
            out_ += ", ";
        first_link_ = false;
        Quoted(value);
    }
    void EndLinks() override { out_ += ']'; }

    std::string Finish()
    {
        out_ += '}';
        // Moves the buffer out, so this must be the last call on the writer.
        return std::move(out_);
    }

private:
    void Raw(std::string_view key, std::string_view value)
    {
        Key(key);
        out_ += value;
    }

    void Key(std::string_view key)
    {
        // The buffer starts as "{", so a size of 1 means no member has been written yet and no
        // comma is due.
        if (out_.size() > 1)
            out_ += ", ";
        Quoted(key);
        out_ += ": ";
    }

    void Quoted(std::string_view text)
    {
        out_ += '"';
        for (const char c : text) {
            switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            default:
                // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be
                // negative, pass as below 0x20 and be escaped instead of copied.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[sizeof "\\u0000"];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out_ += escape;
                } else {
                    out_ += c;
                }
            }
        }
        out_ += '"';
    }

    std::string out_ = "{";
    bool first_link_ = true;
};

}  // namespace

bool WriteRtfInfo(const RtfInfo &info, RtfInfoWriter &writer, const RtfReaderInterruptCheck &interrupt)
{
    writer.Bool("is_rtf", info.is_rtf);
    // Input that is not RTF gives only is_rtf and the converter's verdict below.
    if (info.is_rtf) {
        WriteText(writer, "title", info.title);
        WriteText(writer, "subject", info.subject);
        WriteText(writer, "author", info.author);
        WriteText(writer, "manager", info.manager);
        WriteText(writer, "company", info.company);
        WriteText(writer, "operator", info.operator_name);
        WriteText(writer, "category", info.category);
        WriteText(writer, "keywords", info.keywords);
        WriteText(writer, "comment", info.comment);
        WriteText(writer, "doccomm", info.doccomm);
        WriteText(writer, "hlinkbase", info.hlinkbase);
        WriteString(writer, "creatim", info.created);
        WriteString(writer, "revtim", info.revised);
        WriteString(writer, "printim", info.printed);
        WriteString(writer, "buptim", info.backed_up);
        WriteNumber(writer, "version", info.version);
        WriteNumber(writer, "vern", info.internal_version);
        WriteNumber(writer, "edmins", info.editing_minutes);
        WriteNumber(writer, "nofpages", info.pages);
        WriteNumber(writer, "nofwords", info.words);
        WriteNumber(writer, "nofchars", info.characters);
        WriteNumber(writer, "nofcharsws", info.characters_with_spaces);
        WriteNumber(writer, "id", info.id);
        WriteText(writer, "generator", info.generator);
        WriteNumber(writer, "code_page", info.code_page);
        WriteNumber(writer, "deflang", info.default_language);
        WriteString(writer, "language", info.language_tag);
        switch (info.wraps) {
        case RtfWrapping::kNone:
            break;
        case RtfWrapping::kHtml:
            writer.String("wraps", "html");
            break;
        case RtfWrapping::kText:
            writer.String("wraps", "text");
            break;
        }
        // From here the members are written even when empty or zero, unlike the optional ones
        // above.
        writer.Counts("pictures", info.pictures);
        writer.Number("tables", info.tables);
        writer.Number("fields", info.fields);
        writer.BeginLinks("hyperlinks");
        for (std::size_t i = 0; i < info.hyperlinks.size(); ++i) {
            // Asked just before links 4095, 8191 and so on, counted from 0, so a shorter list
            // never asks. A stop at the third check leaves 12287 links written and the array still
            // open, without EndLinks.
            if (i % kLinksPerCheck == kLinksPerCheck - 1 && interrupt.is_pending != nullptr &&
                interrupt.is_pending(interrupt.context))
                return false;
            writer.Link(info.hyperlinks[i]);
        }
        writer.EndLinks();
        writer.Bool("complete", info.complete);
    }
    writer.Bool("converts", info.converts);
    WriteNumber(writer, "convert_code", info.convert_code);
    WriteNumber(writer, "fault_offset", info.fault_offset);
    return true;
}

std::string RtfInfoToJson(const RtfInfo &info)
{
    JsonTextWriter json;
    // With no callback the writing can't be stopped, so the result is always true and needs no
    // test.
    WriteRtfInfo(info, json, {nullptr, nullptr});
    return json.Finish();
}
