// The code pages of a document's font table, and the one its current
// text is decoded by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtf/text/text_codepage.h"

namespace rtf_text {

// The code pages the document names: its own page, the page of each font of
// the font table, and the default font; and the decoder for the text under
// the current font, looked up again only after something changed it.
class FontCodePages {
public:
    explicit FontCodePages(CodePageTable &table) : table_(table) {}

    void SetDocumentPage(int code_page, bool declared)
    {
        document_page_ = code_page;
        document_page_declared_ = declared;
        Changed();
    }
    void SetDefaultFont(std::int32_t font)
    {
        default_font_ = font;
        Changed();
    }
    // A font table entry begins: its page is the document's until \fcharset
    // or \cpg names one.
    void DefineFont(std::int32_t font)
    {
        const auto index = static_cast<std::size_t>(font);
        if (index >= font_pages_.size())
            font_pages_.resize(index + 1, 0);
        font_pages_[index] = 0;
        defining_font_ = font;
        Changed();
    }
    // The page of the font being defined; 0 for the document's.
    void SetDefiningFontPage(int code_page)
    {
        if (defining_font_ < 0)
            return;
        font_pages_[static_cast<std::size_t>(defining_font_)] = static_cast<std::uint16_t>(code_page);
        Changed();
    }
    // The font selection (by \f, \plain or a closing brace) may have changed.
    void Changed() { decoder_ = nullptr; }

    // The decoder for text in `font` (-1: the default font).
    const CodePageDecoder &Decoder(std::int32_t font)
    {
        if (decoder_ == nullptr)
            Resolve(font);
        return *decoder_;
    }
    // Whether that text's page was named by the document rather than assumed.
    bool Declared(std::int32_t font)
    {
        if (decoder_ == nullptr)
            Resolve(font);
        return declared_;
    }

private:
    void Resolve(std::int32_t font)
    {
        if (font < 0)
            font = default_font_;
        int code_page = 0;
        if (font >= 0 && static_cast<std::size_t>(font) < font_pages_.size()) {
            code_page = font_pages_[static_cast<std::size_t>(font)];
        }
        declared_ = code_page != 0 || document_page_declared_;
        if (code_page == 0)
            code_page = document_page_;
        // The table's answer stays valid until its next look-up, which only
        // this object makes.
        if (last_decoder_ == nullptr || code_page != last_code_page_) {
            last_decoder_ = &table_.Find(code_page);
            last_code_page_ = code_page;
        }
        decoder_ = last_decoder_;
    }

    CodePageTable &table_;
    int document_page_ = kWindowsLatin1CodePage;
    bool document_page_declared_ = false;
    std::int32_t default_font_ = -1;
    std::int32_t defining_font_ = -1;
    std::vector<std::uint16_t> font_pages_;     // by font number; 0: the document's page
    const CodePageDecoder *decoder_ = nullptr;  // for the current font, or nullptr
    bool declared_ = false;
    const CodePageDecoder *last_decoder_ = nullptr;
    int last_code_page_ = 0;
};

}  // namespace rtf_text
