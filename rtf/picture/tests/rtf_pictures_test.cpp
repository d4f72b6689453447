// Every picture of a document, in order, with its bytes; bitmaps converted
// to PNG and decoded again pixel for pixel; the reading stopped by the sink
// and by the interrupt check.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/testing/png_decoder.h"
#include "rtf/picture/rtf_pictures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Owns copies of everything the sink was given, because RtfPicture::data is valid only during the
// call while the tests compare after the reading has ended.
struct Found {
    int number;
    std::string kind;
    std::string media_type;  // "" for none
    int width_px;
    int height_px;
    Bytes data;
};

// The status and the pictures are kept together, since an interrupted reading still leaves the
// pictures taken before it stopped.
struct Collected {
    RtfReaderStatus status;
    std::vector<Found> pictures;
};

// Runs RtfPictures with a sink that copies each picture into the result. A positive stop_after
// makes the sink answer false on taking that picture, which is itself kept: with 2, two pictures
// are returned. The default -1 never equals a count, so the reading goes on to its end.
Collected Pictures(const std::string &document, int stop_after = -1, RtfInputForm form = RtfInputForm::kText)
{
    struct Context {
        std::vector<Found> *pictures;
        int stop_after;
    };
    Collected collected;
    Context context{&collected.pictures, stop_after};
    // A lambda without captures converts to the plain function pointer that the sink holds, so its
    // state has to travel through the void pointer. The context and the vector it points to
    // outlive the call.
    const RtfPictureSink sink{[](void *raw, const RtfPicture &picture) {
                                  auto *c = static_cast<Context *>(raw);
                                  // A null media type becomes "", as a std::string must not be
                                  // built from a null pointer.
                                  c->pictures->push_back({picture.number, rtf_picture::PictureKindName(picture.kind),
                                                          picture.media_type ? picture.media_type : "",
                                                          picture.width_px, picture.height_px,
                                                          Bytes(picture.data, picture.data + picture.length)});
                                  // Compared after the push, so the count is at least 1 here and a
                                  // stop_after of 0 does not stop the reading either.
                                  return static_cast<int>(c->pictures->size()) != c->stop_after;
                              },
                              &context};
    RtfReaderOptions options;
    options.input = form;
    collected.status = RtfPictures(document.data(), document.size(), sink, options);
    return collected;
}

// Takes two digits a byte, high digit first: "0a0b" gives 0x0a, 0x0b. An unpaired last digit is
// ignored. std::stoi throws on a pair that does not begin with a hex digit.
Bytes HexBytes(const std::string &hex)
{
    Bytes bytes;
    // Written as i + 1 < size, not i < size - 1, because the unsigned size of an empty string
    // would wrap around.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ReadFile(const std::string &path)
{
    // Binary mode keeps line ends and zero bytes as they are; \bin counts and byte comparisons
    // depend on it.
    std::ifstream file(path, std::ios::binary);
    // An ASSERT cannot be used in a function that returns a value. A file that does not open fails
    // the test here and reads as an empty string.
    EXPECT_TRUE(file) << path;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

TEST(RtfPictures, EveryKindInOrderWithItsBytes)
{
    const Collected got = Pictures(ReadFile(RTF_FIXTURES "/info/tests/fixtures/info_word_style.rtf"));
    ASSERT_EQ(got.status, RtfReaderStatus::kOk);
    // Kind, media type and data of each; the \nonshppict alternate is not one.
    const struct {
        const char *kind;
        const char *media_type;
        const char *hex;
    } expected[] = {
        {"jpeg", "image/jpeg", "ffd8ffd9"},
        {"emf", "image/emf", "0100"},
        {"png", "image/png", "89504e47"},
        {"wmf", "image/wmf", "0100"},
        {"pict", "image/x-pict", "00"},
        {"dib", "", "28"},
        {"bmp", "", "00"},
        {"os2", "", "00"},
        {"unknown", "", "00"},
        {"png", "image/png", "7d7b5c7d"},  // \bin4 of "}{\}"
    };
    // Must stop the test on a mismatch: the loop below indexes expected by the position in
    // got.pictures.
    ASSERT_EQ(got.pictures.size(), std::size(expected));
    for (std::size_t i = 0; i < got.pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.pictures[i].number, static_cast<int>(i + 1));
        EXPECT_EQ(got.pictures[i].kind, expected[i].kind);
        EXPECT_EQ(got.pictures[i].media_type, expected[i].media_type);
        EXPECT_EQ(got.pictures[i].data, HexBytes(expected[i].hex));
    }
}

TEST(RtfPictures, WritersPicturesAreTheirSourceFile)
{
    // pandoc and LibreOffice embedded the same PNG; LibreOffice adds a WMF
    // alternate in \nonshppict, which is not a picture of its own.
    const std::string source = ReadFile(RTF_FIXTURES "/html/tests/fixtures/picture.png");
    for (const char *name : {"html_fidelity_pandoc.rtf", "html_fidelity_libreoffice.rtf"}) {
        SCOPED_TRACE(name);
        const Collected got = Pictures(ReadFile(std::string(RTF_FIXTURES "/html/tests/fixtures/") + name));
        ASSERT_EQ(got.status, RtfReaderStatus::kOk);
        ASSERT_EQ(got.pictures.size(), 1u);
        EXPECT_EQ(got.pictures[0].kind, "png");
        // The whole file must match byte for byte, so the hex digits were decoded without loss and
        // nothing was added around them.
        EXPECT_EQ(got.pictures[0].data, Bytes(source.begin(), source.end()));
        EXPECT_GT(got.pictures[0].width_px, 0);
        EXPECT_GT(got.pictures[0].height_px, 0);
    }
}

TEST(RtfPictures, WhereTheyAreAndHowTheyAreShown)
{
    // Sizes are in twips, 15 to a CSS pixel: \picwgoal1440 is 96 pixels, halved to 48 by
    // \picscalex50, and \pichgoal720 is 48 unscaled. 2000000000 twips would be over 133 million
    // pixels and is held at 100000. In the data "a b", line break, "c", the white space is passed
    // over, a and b make the byte 0xab, and c is left as an odd digit.
    const struct {
        const char *name;
        const char *document;
        // An empty list means that the document must yield no picture while the status is still
        // kOk.
        std::vector<std::string> hex;  // the data of each picture found
        int width_px;                  // of the first
        int height_px;
    } cases[] = {
        {"size in CSS pixels, scaled",
         R"({\rtf1{\pict\pngblip\picwgoal1440\pichgoal720\picscalex50 0a0b}})",
         {"0a0b"},
         48,
         48},
        {"no size given", R"({\rtf1{\pict\pngblip 0a}})", {"0a"}, 0, 0},
        {"scale clamped, size capped",
         R"({\rtf1{\pict\jpegblip\picwgoal2000000000\pichgoal15\picscaley0 01}})",
         {"01"},
         100000,
         0},
        {"header, footer and footnote",
         R"({\rtf1{\header{\pict\pngblip 01}}{\footerl{\pict\pngblip 02}}x{\footnote{\pict\pngblip 03}}})",
         {"01", "02", "03"},
         0,
         0},
        {"field result, not instruction",
         R"({\rtf1{\field{\*\fldinst{\pict\pngblip 01}}{\fldrslt{\pict\pngblip 02}}}})",
         {"02"},
         0,
         0},
        {"a picture inside a picture is not one", R"({\rtf1{\pict\pngblip 01{\pict\pngblip 02}03}})", {"0103"}, 0, 0},
        {"optional destinations inside are not data",
         R"({\rtf1{\pict{\*\blipuid 0123456789abcdef}\pngblip{\*\picprop{\sp{\sn x}{\sv 99}}}a b
c}})",
         {"ab"},
         0,
         0},
        {"an odd last digit is dropped", R"({\rtf1{\pict\pngblip 0a0}})", {"0a"}, 0, 0},
        {"cut short: what was read", R"({\rtf1{\pict\pngblip 0102)", {"0102"}, 0, 0},
        {"skipped destinations", R"({\rtf1{\*\unknown{\pict\pngblip 01}}{\info{\pict\pngblip 02}}})", {}, 0, 0},
        {"not RTF", R"(plain {\pict\pngblip 01})", {}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Collected got = Pictures(c.document);
        ASSERT_EQ(got.status, RtfReaderStatus::kOk);
        // Stops the case before the loop indexes pictures that were not found.
        ASSERT_EQ(got.pictures.size(), c.hex.size());
        for (std::size_t i = 0; i < c.hex.size(); ++i)
            EXPECT_EQ(got.pictures[i].data, HexBytes(c.hex[i]));
        // The cases without pictures have no first element to look at.
        if (!got.pictures.empty()) {
            EXPECT_EQ(got.pictures[0].width_px, c.width_px);
            EXPECT_EQ(got.pictures[0].height_px, c.height_px);
        }
    }
}

// A device-independent bitmap: a 40-byte header (or the 12-byte core one),
// its colour table and the rows as given.
Bytes Dib(std::int32_t width, std::int32_t height, int bits, const std::vector<std::uint32_t> &colours,
          const Bytes &rows, std::uint32_t compression = 0, bool core = false)
{
    Bytes dib;
    // Appends the low bytes of value, least significant first, as bitmap headers store them:
    // put(40, 4) gives 28 00 00 00 in hex.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            dib.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // The core header is 4 + 4 * 2 = 12 bytes. It has no field for compression or the number of
    // colours, so compression is ignored in this form and a reader has to derive the table's
    // length from the bits per pixel.
    if (core) {
        put(12, 4);
        put(static_cast<std::uint32_t>(width), 2);
        put(static_cast<std::uint32_t>(height), 2);
        put(1, 2);
        put(static_cast<std::uint32_t>(bits), 2);
    } else {
        put(40, 4);
        put(static_cast<std::uint32_t>(width), 4);
        // The cast keeps the two's complement bits, so a height of -2 is written as FE FF FF FF,
        // the mark of rows stored top-down.
        put(static_cast<std::uint32_t>(height), 4);
        put(1, 2);
        put(static_cast<std::uint32_t>(bits), 2);
        put(compression, 4);
        put(static_cast<std::uint32_t>(rows.size()), 4);
        put(2835, 4);
        put(2835, 4);
        // An empty table writes 0 here, as the 16, 24 and 32 bit cases do.
        put(static_cast<std::uint32_t>(colours.size()), 4);
        put(0, 4);
    }
    // Low byte first turns 0xRRGGBB into blue, green, red: 0x0A141E becomes 1E 14 0A.
    for (std::uint32_t colour : colours)
        put(colour, core ? 3 : 4);  // blue, green, red (and a zero)
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

// Wraps data as hex digits in a one-picture document. The space after kind_words is needed to end
// the last control word; without it, \dibitmap0 followed by the data "28" would read as the
// parameter 028.
std::string PictDocument(const char *kind_words, const Bytes &data)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string document = std::string("{\\rtf1{\\pict") + kind_words + " ";
    for (unsigned char byte : data) {
        document += kDigits[byte >> 4];
        document += kDigits[byte & 15];
    }
    return document + "}}";
}

// The pixels of a decoded PNG as RGB, palette indices looked up.
std::vector<unsigned> Rgb(const DecodedPng &png)
{
    std::vector<unsigned> rgb;
    // Steps by whole pixels, so a fourth channel, where there is one, is passed over.
    for (std::size_t i = 0; i < png.samples.size(); i += png.channels) {
        if (png.color_type == 3) {
            for (int c = 0; c < 3; ++c)
                rgb.push_back(png.palette[3 * png.samples[i] + c]);
        } else if (png.color_type == 0) {
            // Stretches the sample to 0 to 255: at 1 bit the divisor is 1 and a sample of 1
            // becomes 255; at 8 bits it is 255 and the value stays.
            const unsigned grey = png.samples[i] * 255u / ((1u << png.bit_depth) - 1);
            rgb.insert(rgb.end(), {grey, grey, grey});
        } else {
            rgb.insert(rgb.end(), {png.samples[i], png.samples[i + 1], png.samples[i + 2]});
        }
    }
    return rgb;
}

TEST(RtfPictures, BitmapsBecomePngs)
{
    // 3 x 2 pixels; the expected colours top row first, left to right.
    const std::vector<unsigned> kTwoRows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Colours as 0xRRGGBB, written blue first.
    const std::vector<std::uint32_t> kTable = {0xFF0000, 0x00FF00, 0x0000FF, 0x0A141E, 0x28323C, 0x46505A};
    // Each \dibitmap row is padded to a multiple of 4 bytes: three 24-bit pixels take 9 bytes and
    // three zeros. With a positive height the first row stored is the lowest. At 1 bit, 0xA0
    // starts with the bits 1, 0, 1 and 0x40 with 0, 1, 0. At 16 bits, 0x4210 holds 16 of 31 in
    // each colour, which becomes 132.
    const struct {
        const char *name;
        const char *words;
        Bytes data;
        // Top row first, however the data stores its rows. The \wbitmap cases already store them
        // so, with \wbmwidthbytes giving the bytes from one row to the next.
        std::vector<unsigned> rgb;
    } cases[] = {
        {"24 bits, bottom-up",
         "\\dibitmap0",
         Dib(3, 2, 24, {}, {30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}),
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"32 bits, top-down", "\\dibitmap0",
         Dib(3, -2, 32, {}, {0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9, 30, 20, 10, 9, 60, 50, 40, 9, 90, 80, 70, 9}),
         kTwoRows},
        {"8 bits, colour table", "\\dibitmap0", Dib(3, 2, 8, kTable, {3, 4, 5, 0, 0, 1, 2, 0}), kTwoRows},
        {"4 bits, colour table", "\\dibitmap0", Dib(3, 2, 4, kTable, {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0}), kTwoRows},
        {"1 bit, index past the table is black",
         "\\dibitmap0",
         Dib(3, 2, 1, {0xFFFFFF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}),
         {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}},
        {"16 bits, 5-5-5",
         "\\dibitmap0",
         Dib(3, 2, 16, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42, 0, 0}),
         {255, 255, 255, 0, 0, 0, 132, 132, 132, 255, 0, 0, 0, 255, 0, 0, 0, 255}},
        {"core header, its table as long as the bits allow",
         "\\dibitmap0",
         Dib(3, 2, 1, {0xFF0000, 0x00FF00}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, 0, true),
         {255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0}},
        {"device-dependent, black and white",
         "\\wbitmap0\\picw3\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2",
         {0xA0, 0, 0x40, 0},
         {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}},
        {"device-dependent, 24 bits",
         "\\wbitmap0\\picw1\\pich2\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes4",
         {3, 2, 1, 0, 6, 5, 4, 0},
         {1, 2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Collected got = Pictures(PictDocument(c.words, c.data));
        ASSERT_EQ(got.status, RtfReaderStatus::kOk);
        ASSERT_EQ(got.pictures.size(), 1u);
        EXPECT_EQ(got.pictures[0].media_type, "image/png");
        const DecodedPng png = DecodePng(got.pictures[0].data.data(), got.pictures[0].data.size());
        ASSERT_EQ(png.error, "");
        // Rgb() looks only at the samples, so the dimensions are checked apart: 3 x 2 pixels of
        // three values make 18.
        EXPECT_EQ(png.width * png.height * 3, c.rgb.size());
        EXPECT_EQ(Rgb(png), c.rgb);
    }
}

TEST(RtfPictures, BitmapsNotReadHereStayRaw)
{
    // Eight bytes are two padded rows of three 8-bit pixels. The run-length case therefore has
    // enough data and stays raw for its compression, while a height of 3 would need 12 bytes and
    // is cut short. Parentheses matter: braces would make a vector of the two bytes 8 and 1.
    const Bytes rows(8, 1);
    const struct {
        const char *name;
        const char *words;
        Bytes data;
    } cases[] = {
        {"run-length compressed", "\\dibitmap0", Dib(3, 2, 8, {0}, rows, 1)},
        {"bit fields", "\\dibitmap0", Dib(3, 2, 16, {}, rows, 3)},
        {"cut short", "\\dibitmap0", Dib(3, 3, 8, {0}, rows)},
        {"2 bits a pixel", "\\dibitmap0", Dib(3, 2, 2, {0}, rows)},
        {"no width", "\\dibitmap0", Dib(0, 2, 8, {0}, rows)},
        {"header longer than the data", "\\dibitmap0", {200, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"device colours", "\\wbitmap0\\picw2\\pich2\\wbmbitspixel8\\wbmplanes1\\wbmwidthbytes2", {1, 2, 3, 4}},
        {"device rows cut short", "\\wbitmap0\\picw2\\pich3\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2", {1, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Collected got = Pictures(PictDocument(c.words, c.data));
        ASSERT_EQ(got.pictures.size(), 1u);
        // Raw means no media type and the document's own bytes, header included, rather than a
        // dropped picture or a partly converted one.
        EXPECT_EQ(got.pictures[0].media_type, "");
        EXPECT_EQ(got.pictures[0].data, c.data);
    }
}

TEST(RtfPictures, TheSinkAndTheInterruptCheckStopTheReading)
{
    std::string document = "{\\rtf1 ";
    for (int i = 0; i < 5; ++i)
        document += "{\\pict\\pngblip 0102}";
    document += "}";
    // The sink refuses on the second of five pictures; that one is already stored, and the other
    // three must not be delivered.
    const Collected stopped = Pictures(document, 2);
    EXPECT_EQ(stopped.status, RtfReaderStatus::kInterrupted);
    EXPECT_EQ(stopped.pictures.size(), 2u);

    // A picture of a megabyte and more: the reader asks every 64 KiB.
    const std::string big = "{\\rtf1{\\pict\\pngblip " + std::string(3 << 20, 'a') + "}}";
    // The 3 << 20 hex digits span 48 intervals of 64 KiB, so a third question is certain to come
    // before the end.
    int asked = 0;
    RtfReaderOptions options;
    options.interrupt = {[](void *count) { return ++*static_cast<int *>(count) == 3; }, &asked};
    const RtfPictureSink sink{[](void *, const RtfPicture &) { return true; }, nullptr};
    EXPECT_EQ(RtfPictures(big.data(), big.size(), sink, options), RtfReaderStatus::kInterrupted);
    // Once the check has answered true it must not be asked again.
    EXPECT_EQ(asked, 3);
}

TEST(RtfPictures, TheInterruptCheckStopsTheCopyOfALongPicture)
{
    // A \bin run is read where the input has it until more data follows;
    // copying it then may take long. The reader itself asks less than three
    // times here: the copy asks between its slices.
    const std::string run(32 << 20, 'x');
    // In each case something follows the run, which forces the copy. The single space after the
    // \bin parameter is its delimiter and not counted in the run's length.
    const struct {
        const char *name;
        std::string document;
        Bytes tail;  // the data after the run
    } cases[] = {
        {"a second run",
         "{\\rtf1{\\pict\\jpegblip\\bin" + std::to_string(run.size()) + " " + run + "\\bin2 yz}}",
         {'y', 'z'}},
        {"hex digits", "{\\rtf1{\\pict\\jpegblip\\bin" + std::to_string(run.size()) + " " + run + " 0a}}", {0x0a}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        RtfReaderOptions options;
        options.interrupt = {[](void *count) { return ++*static_cast<int *>(count) == 3; }, &asked};
        const RtfPictureSink sink{[](void *, const RtfPicture &) { return true; }, nullptr};
        EXPECT_EQ(RtfPictures(c.document.data(), c.document.size(), sink, options), RtfReaderStatus::kInterrupted);
        EXPECT_EQ(asked, 3);

        // The same document without a check must give the run and the tail joined, which shows
        // that copying in slices loses and repeats nothing.
        const Collected got = Pictures(c.document);
        ASSERT_EQ(got.pictures.size(), 1u);
        Bytes expected(run.begin(), run.end());
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_TRUE(got.pictures[0].data == expected);
    }
}

TEST(RtfPictures, TheInterruptCheckStopsABitmapsConversion)
{
    // A 24-bit bitmap of 1024 x 1024 as \bin data, which the reader passes
    // at once: its conversion asks last, and answering true there stops it.
    std::string document = "{\\rtf1{\\pict\\dibitmap0\\bin" + std::to_string(40 + 3 * 1024 * 1024) + " ";
    // Without rows this is the 40-byte header alone. The rows appended below need no padding,
    // since 3 * 1024 bytes is already a multiple of 4; the total matches the \bin count above.
    const Bytes header = Dib(1024, 1024, 24, {}, {});
    document.append(header.begin(), header.end());
    document.append(3 * 1024 * 1024, '\x40');
    document += "}}";
    // Used for two passes: with stop_at 0 the check only counts, as calls is at least 1 when
    // compared; the second pass answers true at the call number that was the last of the first.
    struct Count {
        int calls = 0;
        int stop_at = 0;
    } count;
    RtfReaderOptions options;
    options.interrupt = {[](void *raw) {
                             auto *c = static_cast<Count *>(raw);
                             return ++c->calls == c->stop_at;
                         },
                         &count};
    std::vector<int> lengths;
    const RtfPictureSink sink{[](void *raw, const RtfPicture &picture) {
                                  static_cast<std::vector<int> *>(raw)->push_back(static_cast<int>(picture.length));
                                  return true;
                              },
                              &lengths};
    ASSERT_EQ(RtfPictures(document.data(), document.size(), sink, options), RtfReaderStatus::kOk);
    ASSERT_EQ(lengths.size(), 1u);
    // At least two questions are needed for the last one to be distinct from the first.
    ASSERT_GT(count.calls, 1);
    // Relies on both passes asking equally often for the same input. The right side is built
    // before count is overwritten, so calls restarts at 0 and stop_at takes the old total.
    count = Count{0, count.calls};
    lengths.clear();
    EXPECT_EQ(RtfPictures(document.data(), document.size(), sink, options), RtfReaderStatus::kInterrupted);
    // A conversion that is interrupted hands over nothing, neither a partial PNG nor the raw
    // bitmap.
    EXPECT_TRUE(lengths.empty());
}

TEST(RtfPictures, RawBytesOfEitherForm)
{
    // \bin data is the document's bytes whatever the form says of its text.
    const std::string document = std::string("{\\rtf1\\ansicpg1251 \xe9{\\pict\\jpegblip\\bin3 \xff\xd8\x80}}");
    // The byte 0xff occurs in no valid UTF-8 text, so treating the run as text in either form
    // would show up as changed or missing bytes.
    for (RtfInputForm form : {RtfInputForm::kText, RtfInputForm::kBytes}) {
        const Collected got = Pictures(document, -1, form);
        ASSERT_EQ(got.pictures.size(), 1u);
        // The outer parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ(got.pictures[0].data, (Bytes{0xff, 0xd8, 0x80}));
    }
}

}  // namespace
