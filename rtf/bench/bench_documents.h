// Deterministic RTF documents for benchmarks of the converter and of the SQL
// functions built on it. Each document is about `targetBytes` long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds RTF documents in memory, each from a generator with a fixed seed, so a given size yields
// the same bytes on every run. A builder writes a header that leaves the document's group open,
// appends randomly chosen content, and closes the groups at the end. Most of them test the size
// only between whole pieces, so a document may end a little past its target. The two functions at
// the end pair the documents with names, which the benchmark program uses in its benchmark names
// and to look up rates. Each random draw moves the generator on, so adding or reordering one
// changes everything after it in that document.
struct BenchDocument {
    std::string name;
    std::string rtf;
};

namespace bench_documents_detail {

// A linear congruential generator with 64 bits of state. The arithmetic is spelled out here, so
// the sequence for a seed does not depend on the standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        // Unsigned overflow wraps modulo 2^64, which is the modulus of the generator.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the upper 31 bits: the low bits of a generator with a power-of-two
        // modulus repeat after short periods. Results stay below 2^31 and so fit an int.
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Gives 0 to bound - 1, so below(12) is at most 11. The bound must not be zero, since it is
    // the divisor.
    std::size_t below(std::size_t bound) { return next() % bound; }

private:
    std::uint64_t state_;
};

// Returns a pointer into a static table, valid for the whole run. "the" and "of" stand in it twice
// and so come up twice as often as the other words.
inline const char *Word(Random &random)
{
    static const char *const words[] = {"the",    "quarterly", "report", "shows",   "a",       "steady",   "growth",
                                        "of",     "orders",    "across", "all",     "regions", "while",    "costs",
                                        "remain", "within",    "budget", "and",     "the",     "customer", "service",
                                        "team",   "closed",    "most",   "tickets", "before",  "their",    "deadline",
                                        "in",     "spite",     "of",     "holidays"};
    return words[random.below(sizeof words / sizeof words[0])];
}

inline std::string Prose(std::size_t targetBytes)
{
    Random random(1);
    std::string rtf = "{\\rtf1\\ansi\\deff0 ";
    // The size is tested once per paragraph of six sentences, each of 8 to 19 words, so the text
    // can run over by most of a paragraph.
    while (rtf.size() < targetBytes) {
        for (int sentence = 0; sentence < 6; ++sentence) {
            const int words = 8 + static_cast<int>(random.below(12));
            for (int w = 0; w < words; ++w) {
                rtf += Word(random);
                rtf += w + 1 < words ? " " : ". ";
            }
        }
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

// The header is written whatever the target, so a very small target gives the header and a closing
// brace with no paragraphs.
inline std::string WordProcessor(std::size_t targetBytes)
{
    Random random(2);
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
        "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Calibri;}{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f2\\fmodern\\fprq1\\fcharset0 Courier New;}{\\f3\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red0\\green0\\blue0;\\red31\\green73\\blue125;\\red192\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\s0\\ql\\li0\\ri0\\sa200\\sl276\\slmult1\\f0\\fs22 Normal;}"
        "{\\s1\\ql\\keepn\\sb240\\sa60\\b\\f0\\fs32\\cf2 heading 1;}{\\*\\cs10\\additive Default Paragraph Font;}}\r\n"
        "{\\info{\\title Quarterly report}{\\author Office}{\\operator Office}"
        "{\\creatim\\yr2024\\mo3\\dy14\\hr9\\min30}{\\revtim\\yr2024\\mo3\\dy15\\hr10\\min2}}\r\n"
        "{\\*\\generator Writer 10.0.19041}\\viewkind4\\uc1\\paperw12240\\paperh15840\\margl1440\\margr1440\r\n";
    while (rtf.size() < targetBytes) {
        rtf += "\\pard\\plain\\s0\\ql\\li0\\ri0\\sa200\\sl276\\slmult1\\f0\\fs22\\lang1033 ";
        const int runs = 4 + static_cast<int>(random.below(6));
        for (int run = 0; run < runs; ++run) {
            // Three of the five draws pick a case of their own and the other two fall to the
            // default, so about two runs in five carry the revision-style prefix. Each case must
            // leave exactly one group open for the brace appended after the words.
            switch (random.below(5)) {
            case 0:
                rtf += "{\\b\\f1\\cf2 ";
                break;
            case 1:
                rtf += "{\\i\\cf3\\highlight0 ";
                break;
            case 2:
                // The bookmark is a complete group of its own; the second brace opens the plain
                // group that holds the run's words.
                rtf += "{\\*\\bkmkstart _Toc" + std::to_string(random.below(1000)) + "}{";
                break;
            default:
                rtf += "{\\rtlch\\fcs1\\af0\\ltrch\\fcs0\\insrsid" + std::to_string(random.next() % 9000000) + " ";
            }
            const int words = 1 + static_cast<int>(random.below(6));
            for (int w = 0; w < words; ++w) {
                rtf += Word(random);
                rtf += random.below(8) == 0 ? " caf\\'e9 " : " ";
            }
            rtf += "}";
        }
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

// A mail body that wraps an HTML original, as a mail program writes one:
// the markup in htmltag groups, the RTF-only rendering in \htmlrtf spans,
// paragraphs with bold runs and links, a list and a small table now and then.
inline std::string WrappedHtml(std::size_t targetBytes)
{
    Random random(7);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                      "{\\*\\htmltag19 <html>}{\\*\\htmltag34 <head>}{\\*\\htmltag241 <style>p \\{margin:0\\}</style>}"
                      "{\\*\\htmltag41 </head>}{\\*\\htmltag50 <body>}\\htmlrtf \\f0 \\htmlrtf0 \r\n";
    // Appends to rtf and draws from the same generator, both by reference. Every word ends in a
    // space, so a tag or control word can follow directly.
    auto words = [&](int count) {
        for (int w = 0; w < count; ++w) {
            rtf += Word(random);
            rtf += ' ';
        }
    };
    while (rtf.size() < targetBytes) {
        switch (random.below(6)) {
        case 0:
            // The opening brace lies inside a \htmlrtf span, and so does the one that closes it
            // after the items. The RTF-only group thus balances, while the words between the spans
            // belong to both renderings.
            rtf += "{\\*\\htmltag0 <ul>}\\htmlrtf {\\pard\\li720 \\htmlrtf0 ";
            for (int item = 0; item < 3; ++item) {
                rtf += "{\\*\\htmltag0 <li>}\\htmlrtf {\\pntext \\'b7\\tab}\\htmlrtf0 ";
                words(4);
                rtf += "{\\*\\htmltag0 </li>}\\htmlrtf \\par\\htmlrtf0 \r\n";
            }
            rtf += "\\htmlrtf }\\htmlrtf0 {\\*\\htmltag0 </ul>}\r\n";
            break;
        case 1:
            rtf += "{\\*\\htmltag0 <table><tr>}\\htmlrtf {\\trowd\\cellx2000\\cellx4000 \\htmlrtf0 ";
            for (int cell = 0; cell < 2; ++cell) {
                rtf += "{\\*\\htmltag0 <td>}";
                words(3);
                rtf += "{\\*\\htmltag0 </td>}\\htmlrtf \\intbl\\cell\\htmlrtf0 ";
            }
            rtf += "\\htmlrtf \\row}\\htmlrtf0 {\\*\\htmltag0 </tr></table>}\r\n";
            break;
        default:
            rtf += "{\\*\\htmltag64 <p>}\\htmlrtf {\\htmlrtf0 ";
            for (int run = 0; run < 4; ++run) {
                words(3 + static_cast<int>(random.below(5)));
                // A third of the runs are followed by bold text. The link is drawn only when that
                // fails, so it follows 2/3 * 1/4, or one run in six.
                if (random.below(3) == 0) {
                    rtf += "{\\*\\htmltag84 <b>}\\htmlrtf {\\b \\htmlrtf0 ";
                    words(2);
                    rtf += "\\htmlrtf }\\htmlrtf0 {\\*\\htmltag92 </b>}";
                } else if (random.below(4) == 0) {
                    // Two groups are still open when the link's words begin, the field and its
                    // \fldrslt, hence the two braces after them.
                    rtf += "{\\*\\htmltag84 <a href=\"https://example.org/orders?id=" +
                           std::to_string(random.below(1000)) +
                           "\">}\\htmlrtf {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/\"}}{\\fldrslt\\ul "
                           "\\htmlrtf0 ";
                    words(2);
                    rtf += "\\htmlrtf }}\\htmlrtf0 {\\*\\htmltag92 </a>}";
                }
            }
            rtf += "{\\*\\htmltag116 <br>}\\htmlrtf \\line\\htmlrtf0 ";
            words(5);
            rtf += "\\htmlrtf }\\htmlrtf0 {\\*\\htmltag72 </p>}\\htmlrtf \\par\\htmlrtf0 \r\n";
        }
    }
    // Closes the HTML elements opened in the header, then the document's own group.
    return rtf + "{\\*\\htmltag58 </body>}{\\*\\htmltag27 </html>}}";
}

inline std::string HexEscapes(std::size_t targetBytes)
{
    Random random(3);
    static const char *const escapes[] = {"\\'e9", "\\'e8", "\\'e0", "\\'fc", "\\'f6", "\\'e4", "\\'df",
                                          "\\'80", "\\'93", "\\'94", "\\'96", "\\'c9", "\\'e7", "\\'ea"};
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252 ";
    while (rtf.size() < targetBytes) {
        for (int i = 0; i < 3; ++i) {
            rtf += escapes[random.below(sizeof escapes / sizeof escapes[0])];
            // The letter may itself be a hex digit, as in \'e9a. An escape takes exactly two
            // digits, so the a is text.
            if (random.below(3) == 0)
                rtf += static_cast<char>('a' + random.below(26));
        }
        rtf += random.below(10) == 0 ? "\\par\r\n" : " ";
    }
    return rtf + "}";
}

// Text of a code page: characters as \'hh escapes (two per character in a
// double-byte page) or as raw bytes, between short ASCII words.
struct CodePageText {
    // Written after \ansicpg. The byte ranges below must suit this page, as nothing checks them
    // against it.
    int page;
    int leadLow, leadHigh;    // lead byte range; 0 for a single-byte page
    int trailLow, trailHigh;  // the character bytes of a single-byte page
};

inline std::string CodePageDocument(const CodePageText &text, bool raw, std::size_t targetBytes)
{
    // Raw and escaped documents make the same draws and so hold the same characters in the same
    // order. The raw one goes on longer: a double-byte character takes 2 bytes there and 8 as
    // escapes.
    Random random(6);
    static const char digits[] = "0123456789abcdef";
    auto put = [&](std::string &rtf, int byte) {
        if (raw) {
            // The byte goes in as it is, so the ranges must leave out the backslash and the
            // braces, which would be read as RTF syntax.
            rtf += static_cast<char>(byte);
        } else {
            rtf += "\\'";
            // Needs a byte from 0 to 255: 0xE9 gives digits[14] and digits[9], written as e9.
            rtf += digits[byte >> 4];
            rtf += digits[byte & 15];
        }
    };
    std::string rtf = "{\\rtf1\\ansi\\ansicpg" + std::to_string(text.page) + " ";
    while (rtf.size() < targetBytes) {
        for (int i = 0; i < 8; ++i) {
            if (text.leadLow != 0)
                put(rtf, text.leadLow + static_cast<int>(random.below(text.leadHigh - text.leadLow + 1)));
            // Both ends of a range count, hence the + 1: 0x9F to 0xFC gives 94 values. In a
            // double-byte page this is the second byte and must follow its lead.
            put(rtf, text.trailLow + static_cast<int>(random.below(text.trailHigh - text.trailLow + 1)));
        }
        rtf += random.below(4) == 0 ? " ok " : "";
        rtf += random.below(10) == 0 ? "\\par\r\n" : " ";
    }
    return rtf + "}";
}

// Leaves two groups open, the document and \pict, which the callers close after the data. The
// final space ends the last control word.
inline std::string PictureHeader(const char *format)
{
    return std::string("{\\rtf1\\ansi Figure 1: the plant layout.\\par{\\pict") + format +
           "\\picw2400\\pich1800\\picwgoal1360\\pichgoal1020 ";
}

inline std::string BinaryPicture(std::size_t targetBytes)
{
    Random random(4);
    std::string rtf = PictureHeader("\\pngblip");
    // Sets aside 64 bytes for the \bin word and the closing text. For 20480 and a 102-byte header
    // that leaves 20314 bytes of data and a document of 20461. The comparison comes first because
    // the unsigned subtraction would wrap for a small target; such a target gets 16 bytes.
    const std::size_t rawBytes = targetBytes > rtf.size() + 64 ? targetBytes - rtf.size() - 64 : 16;
    // The count must equal the number of bytes appended below, since a reader skips by it and does
    // not look for a closing brace. One space separates the two.
    rtf += "\\bin" + std::to_string(rawBytes) + " ";
    // Any byte can occur, zero and braces included, so the document has to be handled by its
    // length and not as a C string.
    for (std::size_t i = 0; i < rawBytes; ++i)
        rtf += static_cast<char>(random.next() & 0xFF);
    return rtf + "}\\par Source: the facilities team.}";
}

inline std::string HexPicture(std::size_t targetBytes)
{
    Random random(5);
    static const char digits[] = "0123456789abcdef";
    std::string rtf = PictureHeader("\\wmetafile8");
    while (rtf.size() + 64 < targetBytes) {
        // 128 digits make 64 whole bytes, so no line break splits a pair of digits.
        for (int i = 0; i < 128; ++i)
            rtf += digits[random.below(16)];
        rtf += "\r\n";
    }
    return rtf + "}\\par Source: the facilities team.}";
}

}  // namespace bench_documents_detail

// Plain prose, a word processor's output, hex-escaped text, and pictures as
// a \bin run and as hex digits.
inline std::vector<BenchDocument> MakeBenchDocuments(std::size_t targetBytes = 20 * 1024)
{
    namespace detail = bench_documents_detail;
    // The report looks up "word_processor" and "wrapped_html" by name; after a rename it would
    // find no rate and leave that comparison out.
    return {{"prose", detail::Prose(targetBytes)},
            {"word_processor", detail::WordProcessor(targetBytes)},
            {"wrapped_html", detail::WrappedHtml(targetBytes)},
            {"hex_escapes", detail::HexEscapes(targetBytes)},
            {"binary_picture", detail::BinaryPicture(targetBytes)},
            {"hex_picture", detail::HexPicture(targetBytes)}};
}

// Text of single-byte and double-byte code pages, escaped and raw (the raw
// documents are to be read as bytes).
inline std::vector<BenchDocument> MakeCodePageDocuments(std::size_t targetBytes = 20 * 1024)
{
    namespace detail = bench_documents_detail;
    // The numbers are the page, then the lowest and highest lead byte, then the lowest and highest
    // trail byte. Report rows are chosen by the "cp" prefix, and cp1251 is the baseline for the
    // others.
    const struct {
        const char *name;
        detail::CodePageText text;
    } pages[] = {
        {"cp1251", {1251, 0, 0, 0xC0, 0xFF}},     {"cp932", {932, 0x89, 0x97, 0x9F, 0xFC}},
        {"cp936", {936, 0xB0, 0xD7, 0xA1, 0xFE}}, {"cp949", {949, 0xB0, 0xC8, 0xA1, 0xFE}},
        {"cp950", {950, 0xA4, 0xC6, 0xA1, 0xFE}},
    };
    std::vector<BenchDocument> documents;
    for (const auto &page : pages) {
        documents.push_back(
            {std::string(page.name) + "_escapes", detail::CodePageDocument(page.text, false, targetBytes)});
        // The benchmark program recognises the "_raw" ending and reads these documents as bytes
        // instead of text.
        documents.push_back({std::string(page.name) + "_raw", detail::CodePageDocument(page.text, true, targetBytes)});
    }
    return documents;
}
