// Writes a page that has the browser decode the PNG of every case of
// png_cases.h, drawn from each of the raster's three forms: a script makes a data: URL of each PNG, draws it on a
// canvas, reads it back with getImageData and compares every pixel with the RGBA the case's samples stand for, then
// writes its findings into the page (read back with --dump-dom).
//   png_page PAGE.html IGNORED
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "raster/rt_inspect.h"
#include "raster/rt_png.h"
#include "raster/tests/owned_raster.h"
#include "raster/tests/png_cases.h"
#include "seam/server_seam.h"

namespace {

// Two digits for each byte, high half first, so 0x0A gives "0a". The leading zero matters because
// the script cuts the text into pairs.
std::string Hex(const std::uint8_t *bytes, std::size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// The case's samples as the 8-bit RGBA a browser shows.
std::string ExpectedRgba(const PngCase &c)
{
    // Samples per pixel by PNG colour type: grey has 1, RGB 3, grey with alpha 2, and what remains
    // is taken as RGBA with 4.
    const unsigned channels = c.color_type == 0 ? 1 : c.color_type == 2 ? 3 : c.color_type == 4 ? 2 : 4;
    // 16-bit samples are rounded to the nearest: 32768 gives (8355840 + 32767) / 65535 = 128.
    // Below 8 bits the division is exact, since 1, 3 and 15 divide 255: a 4-bit 5 gives 85.
    const auto to8 = [&](unsigned v) {
        return c.depth == 16 ? (v * 255 + 32767) / 65535 : c.depth == 8 ? v : v * 255 / ((1u << c.depth) - 1);
    };
    std::string rgba;
    for (std::size_t p = 0; p * channels < c.samples.size(); ++p) {
        const std::uint16_t *s = c.samples.data() + p * channels;
        unsigned r, g, b, a;
        if (channels <= 2) {
            r = g = b = to8(s[0]);
            // The transparent grey is compared with the sample before scaling, as it is stated at
            // the image's own depth. Without one, grey pixels are opaque.
            a = channels == 2 ? to8(s[1]) : (c.transparent_grey && *c.transparent_grey == s[0] ? 0 : 255);
        } else {
            r = to8(s[0]);
            g = to8(s[1]);
            b = to8(s[2]);
            a = channels == 4 ? to8(s[3]) : 255;
        }
        // The comma after the last number does no harm, since a JavaScript array literal ignores
        // one trailing comma.
        for (unsigned v : {r, g, b, a})
            rgba += std::to_string(v) + ",";
    }
    return rgba;
}

// Reads the cases constant that main writes in an earlier script element, so it must come after
// it. A check resolves to an empty string when the image matches and to a message otherwise, also
// when decoding fails, so Promise.all gets to the end and fills in the result. For a pixel of
// alpha 128 the colour tolerance is ceil(255 / 128) + 1 = 3.
const char kScript[] = R"(
<script>
const results = [];
function check(c) {
  return new Promise(resolve => {
    let binary = '';
    for (let i = 0; i < c.png.length; i += 2) binary += String.fromCharCode(parseInt(c.png.substr(i, 2), 16));
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const got = context.getImageData(0, 0, image.width, image.height).data;
      const faults = [];
      if (image.width != c.width || image.height != c.height) faults.push('size ' + image.width + 'x' + image.height);
      const tolerance = c.depth == 16 ? 1 : 0;
      for (let i = 0; i < c.rgba.length && faults.length < 4; i += 4) {
        const alpha = c.rgba[i + 3];
        // The canvas keeps colours premultiplied: a partly transparent
        // pixel's colour comes back rounded, a transparent one's is lost.
        const colourTolerance = alpha == 255 ? tolerance : Math.ceil(255 / Math.max(alpha, 1)) + 1;
        let bad = Math.abs(got[i + 3] - alpha) > tolerance;
        for (let k = 0; k < 3 && alpha != 0; ++k) bad = bad || Math.abs(got[i + k] - c.rgba[i + k]) > colourTolerance;
        if (bad) faults.push('pixel ' + i / 4 + ': ' + Array.from(got.slice(i, i + 4)) + ' not ' + c.rgba.slice(i, i + 4));
      }
      resolve(faults.length ? c.name + ': ' + faults.join('; ') : '');
    };
    image.onerror = () => resolve(c.name + ': the browser could not decode it');
    image.src = 'data:image/png;base64,' + btoa(binary);
  });
}
Promise.all(cases.map(check)).then(found => {
  const faults = found.filter(f => f);
  document.getElementById('result').textContent =
      (faults.length ? 'FAIL\n' + faults.join('\n') : 'PASS ' + cases.length + ' images, every pixel as drawn');
});
</script>
)";

}  // namespace

// Returns 2 without a page name, 3 when a raster cannot be read or drawn, 1 when writing the page
// failed and 0 otherwise. A 0 says nothing about the pixels: that verdict appears in the page once
// a browser has run it.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: png_page PAGE.html\n";
        return 2;
    }
    std::ofstream page(argv[1]);
    page << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>raster_to_png</title></head><body>\n"
         << "<pre id=\"result\"></pre>\n<script>\nconst cases = [\n";
    for (const PngCase &c : PngCases()) {
        // Each raster as WKB in both byte orders and in the serialized form.
        const Bytes big = RasterWkb(WKB_BIG_ENDIAN, c.bands);
        OwnedRaster read = read_wkb(big);
        if (read == nullptr)
            return 3;
        const Bytes serialized = serialize(read.get());
        // The serialized form loses its first four bytes, the length, because rt_raster_inspect is
        // given the payload that follows them.
        const std::pair<const char *, Bytes> forms[] = {
            {"little-endian WKB", RasterWkb(WKB_LITTLE_ENDIAN, c.bands)},
            {"big-endian WKB", big},
            {"serialized", Bytes(serialized.begin() + 4, serialized.end())}};
        for (const auto &[form, bytes] : forms) {
            const rt_raster_inspected inspected =
                rt_raster_inspect(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            if (inspected.raster == nullptr)
                return 3;
            // Taking ownership at once releases the raster and its bands at the end of the pass
            // and also on the early return below.
            OwnedRaster raster(inspected.raster);
            std::size_t length = 0;
            // A null list with count 0 leaves the choice of bands to the drawing, and a room of 0
            // puts the PNG at the start of the buffer.
            std::uint8_t *png = rt_raster_to_png(*raster, nullptr, 0, RT_PNG_LEVELS, 0, SIZE_MAX, &length);
            if (png == nullptr)
                return 3;
            // The script compares this width and height with the decoded image, so they must match
            // what RasterWkb builds when given no size. The name goes unescaped into a
            // single-quoted string, so case names must contain no quote or backslash.
            page << "  {name: '" << c.name << " (" << form << ")', width: 3, height: 2, depth: " << c.depth
                 << ", png: '" << Hex(png, length) << "', rgba: [" << ExpectedRgba(c) << "]},\n";
            server_free(png);
        }
    }
    page << "];\n</script>\n" << kScript << "</body></html>\n";
    // A failed open or write leaves the stream in a failed state, so this one test covers the
    // writes above too.
    return page ? 0 : 1;
}
