#include "rtf/text/text_codepage.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <new>

namespace rtf_text {

namespace {

// The iconv name of a Windows code page number.
void IconvName(int code_page, char *name, std::size_t size)
{
    switch (code_page) {
    case 10000:
        std::snprintf(name, size, "MACINTOSH");
        return;
    case 10029:
        std::snprintf(name, size, "MAC-CENTRALEUROPE");
        return;
    case 1361:
        std::snprintf(name, size, "JOHAB");
        return;
    case 20127:
        std::snprintf(name, size, "ASCII");
        return;
    case 20866:
        std::snprintf(name, size, "KOI8-R");
        return;
    case 21866:
        std::snprintf(name, size, "KOI8-U");
        return;
    default:
        break;
    }
    if (code_page >= 28591 && code_page <= 28599) {
        std::snprintf(name, size, "ISO-8859-%d", code_page - 28590);
        return;
    }
    std::snprintf(name, size, "CP%d", code_page);
}

// Runs one conversion from a fresh converter state, flushing whatever a
// stateful page (Vietnamese composes base letters with accents) holds back.
// Returns the bytes written, or -1 for input the page does not map, -2 for
// input that is only the start of a character.
long Convert(iconv_t converter, const char *input, std::size_t input_length, char *out, std::size_t out_size)
{
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in_copy[2] = {input[0], input_length > 1 ? input[1] : '\0'};
    char *in_pointer = in_copy;
    std::size_t in_left = input_length;
    char *out_pointer = out;
    std::size_t out_left = out_size;
    if (iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
        return errno == EINVAL ? -2 : -1;
    }
    if (iconv(converter, nullptr, nullptr, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
        return -1;
    }
    return static_cast<long>(out_size - out_left);
}

void SetCharacter(ByteMapping &mapping, const char *utf8, std::size_t length)
{
    mapping.kind = ByteMapping::kCharacter;
    mapping.length = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < length; ++i)
        mapping.utf8[i] = utf8[i];
}

// ASCII as itself and every other byte unmapped: what is left when the C
// library offers not even Windows-1252.
void FillAsciiOnly(ByteMapping (&bytes)[256])
{
    for (int byte = 0; byte < 256; ++byte) {
        const char ascii = static_cast<char>(byte);
        if (byte < 0x80) {
            SetCharacter(bytes[byte], &ascii, 1);
        } else {
            bytes[byte] = ByteMapping{ByteMapping::kUnmapped, 0, {}};
        }
    }
}

// Fills a decoder's byte table from an open converter; true when the page
// has lead bytes.
bool FillBytes(iconv_t converter, ByteMapping (&bytes)[256])
{
    bool double_byte = false;
    for (int byte = 0; byte < 256; ++byte) {
        const char single = static_cast<char>(byte);
        char converted[16];
        const long written = Convert(converter, &single, 1, converted, sizeof converted);
        ByteMapping &mapping = bytes[byte];
        if (written == -2) {
            mapping = ByteMapping{ByteMapping::kLeadByte, 0, {}};
            double_byte = true;
        } else if (written >= 1 && written <= 3) {
            SetCharacter(mapping, converted, static_cast<std::size_t>(written));
        } else {
            mapping = ByteMapping{ByteMapping::kUnmapped, 0, {}};
        }
    }
    return double_byte;
}

constexpr std::size_t kProcessCodePages = 64;

}  // namespace

CodePageDecoder::~CodePageDecoder()
{
    Release();
}

void CodePageDecoder::Release() noexcept
{
    if (pair_converter_ != nullptr)
        iconv_close(static_cast<iconv_t>(pair_converter_));
    pair_converter_ = nullptr;
    for (auto &row : pair_rows_)
        row.reset();
    code_page_ = 0;
}

const PairMapping &CodePageDecoder::AskPair(unsigned char lead, unsigned char trail) const noexcept
{
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char converted[16];
    const long written = Convert(static_cast<iconv_t>(pair_converter_), pair, 2, converted, sizeof converted);
    PairMapping mapping{PairMapping::kUnmapped, 0, {}};
    if (written > 0 && written <= 6) {
        mapping.kind = PairMapping::kCharacter;
        mapping.length = static_cast<std::uint8_t>(written);
        for (long i = 0; i < written; ++i)
            mapping.utf8[i] = converted[i];
    }
    std::unique_ptr<PairMapping[]> &row = pair_rows_[lead];
    if (row == nullptr)
        row.reset(new (std::nothrow) PairMapping[256]());
    PairMapping &slot = row != nullptr ? row[trail] : asked_;
    slot = mapping;
    return slot;
}

CodePageTable::CodePageTable(std::size_t capacity)
    : decoders_(new CodePageDecoder[capacity > 0 ? capacity : 1]), capacity_(capacity > 0 ? capacity : 1)
{}

CodePageTable::~CodePageTable() = default;

const CodePageDecoder &CodePageTable::Find(int code_page)
{
    for (std::size_t i = 0; i < count_; ++i) {
        if (decoders_[i].code_page_ == code_page)
            return decoders_[i];
    }
    const bool known = code_page > 0 && code_page <= 0xFFFF && !unknown_[static_cast<std::size_t>(code_page)];
    if (known) {
        if (const CodePageDecoder *decoder = Open(code_page))
            return *decoder;
    }
    return code_page == kWindowsLatin1CodePage ? AsciiOnly() : Find(kWindowsLatin1CodePage);
}

// Builds the decoder for a page not held, in a free slot or in place of the
// oldest; nullptr when the C library does not know the page.
CodePageDecoder *CodePageTable::Open(int code_page)
{
    char name[32];
    IconvName(code_page, name, sizeof name);
    const iconv_t converter = iconv_open("UTF-8", name);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        unknown_[static_cast<std::size_t>(code_page)] = true;
        return nullptr;
    }
    std::size_t slot = count_;
    if (count_ < capacity_) {
        ++count_;
    } else {
        slot = next_victim_;
        next_victim_ = (next_victim_ + 1) % capacity_;
    }
    CodePageDecoder &decoder = decoders_[slot];
    decoder.Release();
    decoder.code_page_ = code_page;
    if (FillBytes(converter, decoder.bytes_)) {
        decoder.pair_converter_ = converter;
    } else {
        iconv_close(converter);
    }
    return &decoder;
}

const CodePageDecoder &CodePageTable::AsciiOnly()
{
    if (ascii_only_ == nullptr) {
        ascii_only_ = std::make_unique<CodePageDecoder>();
        FillAsciiOnly(ascii_only_->bytes_);
    }
    return *ascii_only_;
}

CodePageTable &ProcessCodePages()
{
    static CodePageTable table(kProcessCodePages);
    return table;
}

int CodePageForCharset(int charset) noexcept
{
    switch (charset) {
    case 77:
        return 10000;  // Mac Roman
    case 128:
        return 932;  // Shift JIS
    case 129:
        return 949;  // Hangul
    case 130:
        return 1361;  // Johab
    case 134:
        return 936;  // GB2312 / GBK
    case 136:
        return 950;  // Big5
    case 161:
        return 1253;  // Greek
    case 162:
        return 1254;  // Turkish
    case 163:
        return 1258;  // Vietnamese
    case 177:
        return 1255;  // Hebrew
    case 178:
        return 1256;  // Arabic
    case 186:
        return 1257;  // Baltic
    case 204:
        return 1251;  // Cyrillic
    case 222:
        return 874;  // Thai
    case 238:
        return 1250;  // Eastern European
    case 254:
        return 437;  // PC 437
    case 255:
        return 850;  // OEM
    default:
        return 0;  // ANSI, default, symbol and unknown sets
    }
}

}  // namespace rtf_text
