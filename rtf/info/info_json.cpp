#include "info_json.h"

#include <cstdio>
#include <string_view>

namespace {

class JsonObjectWriter {
public:
    JsonObjectWriter() { out_ = "{"; }

    void Bool(std::string_view key, bool value) { Raw(key, value ? "true" : "false"); }

    void Number(std::string_view key, std::int64_t value) { Raw(key, std::to_string(value)); }

    void Number(std::string_view key, const std::optional<std::int64_t> &value)
    {
        if (value)
            Number(key, *value);
    }

    void String(std::string_view key, const std::optional<std::string> &value)
    {
        if (!value)
            return;
        Key(key);
        Quoted(*value);
    }

    void Key(std::string_view key)
    {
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

    std::string &Text() { return out_; }

    std::string Finish()
    {
        out_ += '}';
        return std::move(out_);
    }

private:
    void Raw(std::string_view key, std::string_view value)
    {
        Key(key);
        out_ += value;
    }

    std::string out_;
};

}  // namespace

std::string RtfInfoToJson(const RtfInfo &info)
{
    JsonObjectWriter json;
    json.Bool("is_rtf", info.is_rtf);
    if (info.is_rtf) {
        json.String("title", info.title);
        json.String("subject", info.subject);
        json.String("author", info.author);
        json.String("manager", info.manager);
        json.String("company", info.company);
        json.String("operator", info.operator_name);
        json.String("category", info.category);
        json.String("keywords", info.keywords);
        json.String("comment", info.comment);
        json.String("doccomm", info.doccomm);
        json.String("hlinkbase", info.hlinkbase);
        json.String("creatim", info.created);
        json.String("revtim", info.revised);
        json.String("printim", info.printed);
        json.String("buptim", info.backed_up);
        json.Number("version", info.version);
        json.Number("vern", info.internal_version);
        json.Number("edmins", info.editing_minutes);
        json.Number("nofpages", info.pages);
        json.Number("nofwords", info.words);
        json.Number("nofchars", info.characters);
        json.Number("nofcharsws", info.characters_with_spaces);
        json.Number("id", info.id);
        json.String("generator", info.generator);
        if (info.code_page)
            json.Number("code_page", *info.code_page);
        if (info.default_language)
            json.Number("deflang", *info.default_language);
        json.String("language", info.language_tag);

        json.Key("pictures");
        std::string &text = json.Text();
        text += '{';
        for (std::size_t i = 0; i < info.pictures.size(); ++i) {
            if (i > 0)
                text += ", ";
            json.Quoted(info.pictures[i].kind);
            text += ": " + std::to_string(info.pictures[i].count);
        }
        text += '}';
        json.Number("tables", info.tables);
        json.Number("fields", info.fields);
        json.Key("hyperlinks");
        text += '[';
        for (std::size_t i = 0; i < info.hyperlinks.size(); ++i) {
            if (i > 0)
                text += ", ";
            json.Quoted(info.hyperlinks[i]);
        }
        text += ']';
        json.Bool("complete", info.complete);
    }
    json.Bool("converts", info.converts);
    if (info.convert_code)
        json.Number("convert_code", *info.convert_code);
    if (info.fault_offset)
        json.Number("fault_offset", static_cast<std::int64_t>(*info.fault_offset));
    return json.Finish();
}
