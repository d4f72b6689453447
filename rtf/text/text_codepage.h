// Byte decoders for the code pages an RTF document can name, built from the
// C library's iconv. A decoder is a pure function of its page number: the
// tables below only remember what iconv answered, so no earlier call, no
// eviction and no full table can change what a byte decodes to.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rtf_text {

inline constexpr int kWindowsLatin1CodePage = 1252;

// What one byte means in a code page.
struct ByteMapping {
    enum Kind : std::uint8_t { kUnmapped, kCharacter, kLeadByte };
    Kind kind;
    std::uint8_t length;  // UTF-8 bytes of the character (kCharacter)
    char utf8[4];         // room for four, so that it can be copied whole
};

// What a lead byte and its trail byte mean in a double-byte code page.
struct PairMapping {
    enum Kind : std::uint8_t { kNotAsked, kUnmapped, kCharacter };
    Kind kind;
    std::uint8_t length;  // UTF-8 bytes (kCharacter): one or two characters
    char utf8[6];         // the first four can be copied whole
};

class CodePageDecoder {
public:
    CodePageDecoder() = default;
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;
    ~CodePageDecoder();

    const ByteMapping &Map(unsigned char byte) const noexcept { return bytes_[byte]; }
    int CodePage() const noexcept { return code_page_; }

    // The meaning of a lead byte (Map gave kLeadByte) followed by `trail`:
    // from the pair table, asked of iconv the first time. kUnmapped when the
    // pair maps to nothing.
    const PairMapping &Pair(unsigned char lead, unsigned char trail) const noexcept
    {
        const PairMapping *row = pair_rows_[lead].get();
        if (row != nullptr && row[trail].kind != PairMapping::kNotAsked)
            return row[trail];
        return AskPair(lead, trail);
    }

private:
    friend class CodePageTable;
    const PairMapping &AskPair(unsigned char lead, unsigned char trail) const noexcept;
    void Release() noexcept;

    int code_page_ = 0;
    void *pair_converter_ = nullptr;  // iconv_t, open while the page is a double-byte one
    ByteMapping bytes_[256] = {};
    // Filled lazily, a row per lead byte; a row that cannot be allocated
    // leaves its pairs to `asked_` and iconv each time.
    mutable std::unique_ptr<PairMapping[]> pair_rows_[256];
    mutable PairMapping asked_ = {};
};

// Decoders by page number, at most `capacity` of them kept; when full, the
// oldest is evicted and built again when next named.
class CodePageTable {
public:
    explicit CodePageTable(std::size_t capacity);
    CodePageTable(const CodePageTable &) = delete;
    CodePageTable &operator=(const CodePageTable &) = delete;
    ~CodePageTable();

    // The decoder for a Windows code page number (874, 932, 936, 949, 950,
    // 1250 to 1258, 10000 for Mac Roman, ...). A page the C library cannot
    // open decodes as Windows-1252; if even that is missing, bytes from 0x80
    // up are unmapped. The reference stays valid until the next call. Throws
    // std::bad_alloc when iconv lacks the memory to open a page.
    const CodePageDecoder &Find(int code_page);

private:
    CodePageDecoder *Open(int code_page);
    const CodePageDecoder &AsciiOnly();

    std::unique_ptr<CodePageDecoder[]> decoders_;
    std::size_t capacity_;
    std::size_t count_ = 0;
    std::size_t next_victim_ = 0;
    std::bitset<65536> unknown_;  // pages the C library has no converter for
    std::unique_ptr<CodePageDecoder> ascii_only_;
};

// The table of the process (a backend has one thread), with room for more
// pages than any document names in practice.
CodePageTable &ProcessCodePages();

// The code page that an RTF \fcharset number stands for, or 0 when the
// font uses the document's own code page (ANSI, default and symbol sets).
int CodePageForCharset(int charset) noexcept;

}  // namespace rtf_text
