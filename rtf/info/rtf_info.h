// What an RTF document says about itself: its \info group, its header's
// code page and language, counts of its pictures, tables, fields and links,
// and whether it is complete and convertible by ConvertRtf. Server-free:
// nothing here includes a server header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtf/converter/rtf_converter.h"
#include "rtf/text/reader_types.h"
#include "rtf/wrapped/wrapped_original.h"

// Each value present only when the document gives it. Texts are UTF-8.
struct RtfInfo {
    bool is_rtf = false;

    // The texts of the \info group, decoded as the body's text is.
    std::optional<std::string> title, subject, author, manager, company, operator_name, category, keywords, comment,
        doccomm, hlinkbase;
    // Its times as ISO 8601 local date-times, "YYYY-MM-DDTHH:MM:SS".
    std::optional<std::string> created, revised, printed, backed_up;
    // \version, \vern, \edmins, \nofpages, \nofwords, \nofchars, \nofcharsws, \id.
    std::optional<std::int64_t> version, internal_version, editing_minutes, pages, words, characters,
        characters_with_spaces, id;

    std::optional<std::string> generator;          // \*\generator, without its closing ";"
    std::optional<std::int32_t> code_page;         // \ansicpg, or the page of \ansi, \mac, \pc, \pca
    std::optional<std::int32_t> default_language;  // \deflang, an LCID
    std::optional<std::string> language_tag;       // its BCP 47 tag, where it has one
    RtfWrapping wraps = RtfWrapping::kNone;        // the mail body's original it wraps

    // Counts, for an RTF document. Pictures by kind ("png", "jpeg", "emf",
    // "wmf", "pict", "dib", "bmp", "os2", "unknown"), in that order; an
    // alternate picture for old readers (\nonshppict) is not counted.
    struct PictureCount {
        const char *kind;
        std::int64_t count;
    };
    std::vector<PictureCount> pictures;  // kinds that occur
    std::int64_t tables = 0;
    std::int64_t fields = 0;
    std::vector<std::string> hyperlinks;  // HYPERLINK targets, in document order
    bool hyperlinks_left_out = false;     // links past the reading's limits were not kept

    bool complete = false;  // the document's outermost group was closed

    // ConvertRtf with no limit, as convert_rtf1 and convert_rtf2 call it on
    // this document, and where it stopped when it failed.
    bool converts = false;
    std::optional<std::int32_t> convert_code;
    std::optional<std::uint64_t> fault_offset;
};

// What the host gives the converter behind convert_rtf1 (the database's
// encoding and the forms of hex escapes in it; null for the converter's
// defaults), so that `converts` is that function's verdict. The converter
// asks the reading's interrupt check. Where the host hands the reader a
// conversion of the document (its text in UTF-8), the converter judges the
// document as convert_rtf1 receives it: `document` and its length; null
// means the reader's input.
struct RtfInfoConverterHost {
    const RtfTextEncoding *encoding;
    const RtfEscapeForms *escape_forms;
    const char *document = nullptr;
    std::size_t document_length = 0;
};

// What a reading keeps of a long document, for a host whose result holds
// only so much: each text of \info and the generator up to `text_bytes`
// bytes (and the rest of the character there), and the first `links` links,
// or as many as first take more than `link_bytes` bytes, each counting
// four bytes besides its text. The defaults keep everything.
struct RtfInfoLimits {
    std::size_t text_bytes = SIZE_MAX;
    std::size_t links = SIZE_MAX;
    std::size_t link_bytes = SIZE_MAX;
};

// Never fails on a document: anything that is not RTF gives is_rtf false
// (and only the converter's verdict); malformed RTF gives what was read.
// Ends with kOk, kOutOfMemory or kInterrupted (the result then unusable).
RtfReaderStatus ReadRtfInfo(const char *input, std::size_t length, const RtfReaderOptions &options,
                            const RtfInfoConverterHost &converter, RtfInfo &info,
                            const RtfInfoLimits &limits = {}) noexcept;
