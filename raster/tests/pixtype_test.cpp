/*
 * Checks the pixel type table, the round trip of single pixel values, and what the band and raster
 * release functions free. The value test looks a code up with rt_pixtype_traits_of and hands the
 * storage it finds to rt_pixel_read and rt_pixel_write. The release tests build zeroed records in
 * server_alloc memory, set just the fields that decide ownership, and pass them to the destroy
 * functions.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "raster/rt_raster.h"
#include "seam/server_seam.h"

namespace {

// The code is a plain int so that the table can hold numbers such as -1 and 255; a size of -1
// marks a code without a type.
struct PixtypeCase {
    int code;
    const char *name;
    int size;
};

TEST(Pixtype, NamesAndSizesOfEveryCode)
{
    // Code 9 is a gap between 32BUI (8) and 32BF (10), so a bare range check from 0 to 11 would
    // wrongly accept it.
    const PixtypeCase cases[] = {
        {0, "1BB", 1},       {1, "2BUI", 1},      {2, "4BUI", 1},       {3, "8BSI", 1},
        {4, "8BUI", 1},      {5, "16BSI", 2},     {6, "16BUI", 2},      {7, "32BSI", 4},
        {8, "32BUI", 4},     {9, "Unknown", -1},  {10, "32BF", 4},      {11, "64BF", 8},
        {12, "Unknown", -1}, {13, "Unknown", -1}, {255, "Unknown", -1}, {-1, "Unknown", -1},
    };
    for (const PixtypeCase &c : cases) {
        const rt_pixtype pixtype = static_cast<rt_pixtype>(c.code);
        EXPECT_STREQ(rt_pixtype_name(pixtype), c.name) << c.code;
        EXPECT_EQ(rt_pixtype_size(pixtype), c.size) << c.code;
    }
}

// What rt_pixel_read makes of a value's bytes rt_pixel_write makes again,
// in either byte order, for every type: the band record's double holds
// every value of every type, a 32BF NaN's payload and signal included.
TEST(Pixtype, ValuesReadAndWrittenBackKeepTheirBytes)
{
    // A type uses the first size bytes of a pattern. Read as little-endian, 01 00 80 7F is the
    // signalling 32BF NaN 0x7F800001, and the full eight bytes of that pattern are a signalling
    // 64BF NaN.
    const std::vector<std::vector<std::uint8_t>> patterns = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x01, 0x00, 0x80, 0x7F, 0x00, 0x00, 0xF0, 0x7F}, {0x00, 0x00, 0xC0, 0xFF, 0x00, 0x00, 0xF8, 0xFF},
        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, {0xA5, 0x5A, 0xC3, 0x3C, 0x96, 0x69, 0x0F, 0xF0},
    };
    for (int code = 0; code < 16; ++code) {
        const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(static_cast<rt_pixtype>(code));
        if (!traits)
            continue;
        const auto size = static_cast<std::size_t>(traits->size());
        for (const std::vector<std::uint8_t> &pattern : patterns) {
            const std::vector<std::uint8_t> bytes(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(size));
            const std::vector<std::uint8_t> reversed(bytes.rbegin(), bytes.rend());
            for (bool flip : {false, true}) {
                const double value = rt_pixel_read(traits->storage, bytes.data(), flip);
                std::vector<std::uint8_t> written(size);
                rt_pixel_write(traits->storage, value, written.data(), flip);
                EXPECT_EQ(written, bytes) << traits->name << " flip " << flip;
                // Reversed bytes read with the opposite flip must give the same double. The
                // comparison is by bytes because a NaN differs from itself under == and -0.0
                // equals 0.0.
                const double again = rt_pixel_read(traits->storage, reversed.data(), !flip);
                EXPECT_EQ(std::memcmp(&again, &value, sizeof value), 0) << traits->name << " flip " << flip;
            }
        }
    }
}

// Zeroing makes the band in-database, not owning and without pointers, so a test sets only the
// fields it is about.
rt_band new_band()
{
    rt_band band = static_cast<rt_band>(server_alloc(sizeof(rt_band_t)));
    std::memset(band, 0, sizeof *band);
    return band;
}

char *new_text(const std::string &text)
{
    char *copy = static_cast<char *>(server_alloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The leak checker and the allocator's own checks turn a missed or a wrong
// release into a failure.
TEST(Pixtype, BandDestroyReleasesExactlyWhatTheBandOwns)
{
    // This array is on the stack, so releasing it despite ownsdata being 0 would be an invalid
    // free.
    std::uint8_t borrowed[4] = {1, 2, 3, 4};
    rt_band notOwning = new_band();
    notOwning->data.mem = borrowed;
    notOwning->ownsdata = 0;
    rt_band_destroy(notOwning);
    EXPECT_EQ(borrowed[0], 1);

    rt_band owning = new_band();
    owning->data.mem = static_cast<std::uint8_t *>(server_alloc(16));
    owning->ownsdata = 1;
    rt_band_destroy(owning);

    // ownsdata stays 0 here, yet the path and offlineMem are still expected to be released with
    // the band.
    rt_band offline = new_band();
    offline->offline = 1;
    offline->data.offline.path = new_text("/data/x.tif");
    offline->data.offline.offlineMem = server_alloc(8);
    rt_band_destroy(offline);

    rt_band offlineWithoutPath = new_band();
    offlineWithoutPath->offline = 1;
    rt_band_destroy(offlineWithoutPath);

    rt_band_destroy(nullptr);
}

// Unlike the rt_raster_destroy_with_bands that OwnedRaster uses, this release leaves the band
// records alone.
TEST(Pixtype, RasterDestroyReleasesBandsArrayNotBands)
{
    rt_raster empty = static_cast<rt_raster>(server_alloc(sizeof(rt_raster_t)));
    std::memset(empty, 0, sizeof *empty);
    rt_raster_destroy(empty);

    rt_raster raster = static_cast<rt_raster>(server_alloc(sizeof(rt_raster_t)));
    std::memset(raster, 0, sizeof *raster);
    rt_band band = new_band();
    raster->numBands = 1;
    raster->bands = static_cast<rt_band *>(server_alloc(sizeof(rt_band)));
    raster->bands[0] = band;
    rt_raster_destroy(raster);
    // The band outlives its raster and is still the caller's to release.
    band->width = 3;
    EXPECT_EQ(band->width, 3);
    rt_band_destroy(band);
}

}  // namespace
