#include "raster/rt_png.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/png_writer.h"
#include "raster/rt_load.h"
#include "raster/rt_slice.h"
#include "seam/server_seam.h"

// Everything here is plain data: an interrupt or the server's out-of-memory
// error may leave through any allocation or interrupt check by longjmp,
// leaving the memory to the call's context.

namespace {

constexpr int kMaxBands = 4;
constexpr PngAllocator kServerMemory = {server_alloc, server_free};

enum class Drawn : std::uint8_t {
    kAsIs,    // the value is the sample
    kScaled,  // onto 0-255 from the band's finite valid range
};

struct BandPlan {
    const rt_band_t *band;
    rt_pixtype_traits traits;
    Drawn drawn;
    bool any_transparent;
    double minimum;
    double maximum;
};

// What marks a band's pixel transparent, read once for the band.
struct Transparency {
    bool all;
    bool has_nodata;
    double nodata;

    explicit Transparency(const rt_band_t &band)
        : all(band.isnodata), has_nodata(band.hasnodata), nodata(band.nodataval)
    {}

    template <typename T>
    bool operator()(T value) const
    {
        bool clear = has_nodata && static_cast<double>(value) == nodata;
        if constexpr (std::is_floating_point_v<T>)
            clear = clear || std::isnan(value);
        return clear;
    }
};

// The band's finite valid range (for a scaled band) and whether any of its
// pixels is transparent, one slice at a time; a band whose pixels cannot
// be transparent and that is drawn as it is needs no pass.
template <typename T>
void Survey(BandPlan *plan, std::uint64_t pixels)
{
    const rt_band_t &band = *plan->band;
    const Transparency transparent(band);
    const bool scaled = plan->drawn == Drawn::kScaled;
    plan->any_transparent = transparent.all;
    plan->minimum = INFINITY;
    plan->maximum = -INFINITY;
    if (transparent.all || (!scaled && !transparent.has_nodata && !std::is_floating_point_v<T>))
        return;
    // Four minima and maxima in turn, so that no comparison waits for the
    // one before.
    double minima[4] = {INFINITY, INFINITY, INFINITY, INFINITY};
    double maxima[4] = {-INFINITY, -INFINITY, -INFINITY, -INFINITY};
    bool any_transparent = false;
    const auto take = [&](T value, double &minimum, double &maximum) {
        if (transparent(value)) {
            any_transparent = true;
            return;
        }
        const auto wide = static_cast<double>(value);
        if (std::isinf(wide))
            return;
        minimum = wide < minimum ? wide : minimum;
        maximum = wide > maximum ? wide : maximum;
    };
    rt_each_slice(pixels * sizeof(T), [&](std::size_t done, std::size_t slice) {
        const std::uint8_t *at = band.data.mem + done;
        std::size_t i = 0;
#if defined(__SSE2__)
        if constexpr (std::is_same_v<T, float>) {
            // Four at a time where none is NaN, infinite or nodata: the
            // floats' minima and maxima are those of their doubles.
            __m128 low = _mm_set1_ps(INFINITY), high = _mm_set1_ps(-INFINITY);
            const __m128d nodata = _mm_set1_pd(transparent.nodata);
            for (; i + 4 * sizeof(T) <= slice; i += 4 * sizeof(T)) {
                const __m128 values = _mm_loadu_ps(reinterpret_cast<const float *>(at + i));
                const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), values);
                int special = _mm_movemask_ps(_mm_cmpnlt_ps(magnitude, _mm_set1_ps(INFINITY)));
                if (transparent.has_nodata)
                    special |= _mm_movemask_pd(_mm_cmpeq_pd(_mm_cvtps_pd(values), nodata)) |
                               _mm_movemask_pd(_mm_cmpeq_pd(_mm_cvtps_pd(_mm_movehl_ps(values, values)), nodata)) << 2;
                if (special != 0) {
                    for (std::size_t k = 0; k < 4 * sizeof(T); k += sizeof(T))
                        take(rt_load<T>(at + i + k), minima[0], maxima[0]);
                    continue;
                }
                low = _mm_min_ps(low, values);
                high = _mm_max_ps(high, values);
            }
            float lows[4], highs[4];
            _mm_storeu_ps(lows, low);
            _mm_storeu_ps(highs, high);
            for (int k = 0; k < 4; ++k) {
                minima[k] = std::min(minima[k], static_cast<double>(lows[k]));
                maxima[k] = std::max(maxima[k], static_cast<double>(highs[k]));
            }
        }
#endif
        for (; i + 4 * sizeof(T) <= slice; i += 4 * sizeof(T)) {
            take(rt_load<T>(at + i), minima[0], maxima[0]);
            take(rt_load<T>(at + i + sizeof(T)), minima[1], maxima[1]);
            take(rt_load<T>(at + i + 2 * sizeof(T)), minima[2], maxima[2]);
            take(rt_load<T>(at + i + 3 * sizeof(T)), minima[3], maxima[3]);
        }
        for (; i < slice; i += sizeof(T))
            take(rt_load<T>(at + i), minima[0], maxima[0]);
        return true;
    });
    plan->any_transparent = any_transparent;
    plan->minimum = std::min(std::min(minima[0], minima[1]), std::min(minima[2], minima[3]));
    plan->maximum = std::max(std::max(maxima[0], maxima[1]), std::max(maxima[2], maxima[3]));
}

void SurveyBand(BandPlan *plan, std::uint64_t pixels)
{
    rt_visit_storage(plan->traits.storage, [&](auto type) { Survey<decltype(type)>(plan, pixels); });
}

// round(offset / range * 255) of a valid value, clamped to 0-255, for one
// band. A multiplication by 255 / range stands in for the division where
// the two cannot round differently: it differs from the quotient by a few
// units in the last place, so only a product within a hair of a half
// takes the division.
class Scaler {
public:
    explicit Scaler(const BandPlan &plan) : minimum_(plan.minimum), range_(plan.maximum - plan.minimum)
    {
        flat_ = !(plan.maximum > plan.minimum);
        // A 64BF range wider than the largest double overflows to infinity,
        // and infinity over infinity is NaN: halved, every difference is
        // finite.
        halved_ = std::isinf(range_);
        if (halved_)
            range_ = plan.maximum / 2 - plan.minimum / 2;
        factor_ = 255.0 / range_;
    }

    std::uint16_t operator()(double value) const
    {
        if (value == INFINITY)
            return 255;
        if (flat_ || value == -INFINITY)
            return 0;
        const double offset = halved_ ? value / 2 - minimum_ / 2 : value - minimum_;
        const std::uint16_t estimate = Rounded(offset * factor_);
        return estimate != kNearHalf ? estimate : Rounded(offset / range_ * 255.0, false);
    }

#if defined(__SSE2__)
    // Two values at once, where both are finite, valid and not within a
    // hair of a half once scaled, and the band's range is of finite width
    // (else false, with nothing written).
    bool Pair(double first, double second, const Transparency &clear, std::uint16_t *samples) const
    {
        if (flat_ || halved_)
            return false;
        const __m128d values = _mm_set_pd(second, first);
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), values);
        // NaN and the infinities fail the first test, nodata the second.
        __m128d special = _mm_cmpnlt_pd(magnitude, _mm_set1_pd(INFINITY));
        if (clear.has_nodata)
            special = _mm_or_pd(special, _mm_cmpeq_pd(values, _mm_set1_pd(clear.nodata)));
        const __m128d scaled = _mm_min_pd(
            _mm_max_pd(_mm_mul_pd(_mm_sub_pd(values, _mm_set1_pd(minimum_)), _mm_set1_pd(factor_)), _mm_setzero_pd()),
            _mm_set1_pd(255.0));
        const __m128i truncated = _mm_cvttpd_epi32(scaled);
        const __m128d fraction = _mm_sub_pd(scaled, _mm_cvtepi32_pd(truncated));
        const __m128d from_half = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(fraction, _mm_set1_pd(0.5)));
        special = _mm_or_pd(special, _mm_cmplt_pd(from_half, _mm_set1_pd(1e-9)));
        if (_mm_movemask_pd(special) != 0)
            return false;
        const __m128d up = _mm_cmpge_pd(fraction, _mm_set1_pd(0.5));
        int rounded[4];
        _mm_storeu_si128(reinterpret_cast<__m128i *>(rounded),
                         _mm_sub_epi32(truncated, _mm_shuffle_epi32(_mm_castpd_si128(up), 0x08)));
        samples[0] = static_cast<std::uint16_t>(rounded[0]);
        samples[1] = static_cast<std::uint16_t>(rounded[1]);
        return true;
    }
#endif

private:
    static constexpr std::uint16_t kNearHalf = 0xFFFF;

    // Half away from zero, as std::round, clamped to 0-255; kNearHalf for a
    // value within a hair of a half when `estimate`.
    static std::uint16_t Rounded(double scaled, bool estimate = true)
    {
        if (!(scaled > 0))
            return 0;
        if (scaled >= 255)
            return 255;
        const auto truncated = static_cast<std::uint16_t>(scaled);
        const double fraction = scaled - truncated;
        if (estimate && std::fabs(fraction - 0.5) < 1e-9)
            return kNearHalf;
        return static_cast<std::uint16_t>(truncated + (fraction >= 0.5 ? 1 : 0));
    }

    double minimum_;
    double range_;
    double factor_;
    bool flat_;
    bool halved_;
};

template <typename T>
void ScaleOne(T value, const Transparency &clear, const Scaler &scale, std::uint16_t *sample, std::uint8_t *transparent)
{
    const bool is_clear = clear(value);
    *transparent |= is_clear ? 1 : 0;
    *sample = is_clear ? 0 : scale(static_cast<double>(value));
}

// One row of the band as samples and transparency marks, `width` of each.
template <typename T>
void RowSamples(const BandPlan &plan, std::uint32_t y, std::uint32_t width, std::uint16_t *samples,
                std::uint8_t *transparent)
{
    const rt_band_t &band = *plan.band;
    const Transparency clear(band);
    if (clear.all) {
        std::memset(transparent, 1, width);
        std::memset(samples, 0, std::size_t{width} * sizeof *samples);
        return;
    }
    const std::uint8_t *at = band.data.mem + std::size_t{y} * width * sizeof(T);
    const Scaler scale(plan);
    constexpr bool kSample = std::is_integral_v<T> && sizeof(T) <= 2 && std::is_unsigned_v<T>;
    if (kSample && plan.drawn == Drawn::kAsIs) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const T value = rt_load<T>(at + std::size_t{x} * sizeof(T));
            const bool is_clear = clear(value);
            transparent[x] |= is_clear ? 1 : 0;
            samples[x] = is_clear ? 0 : static_cast<std::uint16_t>(value);
        }
        return;
    }
    std::uint32_t x = 0;
#if defined(__SSE2__)
    for (; x + 2 <= width; x += 2) {
        const T first = rt_load<T>(at + std::size_t{x} * sizeof(T));
        const T second = rt_load<T>(at + std::size_t{x + 1} * sizeof(T));
        if (!scale.Pair(static_cast<double>(first), static_cast<double>(second), clear, samples + x)) {
            ScaleOne(first, clear, scale, samples + x, transparent + x);
            ScaleOne(second, clear, scale, samples + x + 1, transparent + x + 1);
        }
    }
#endif
    for (; x < width; ++x)
        ScaleOne(rt_load<T>(at + std::size_t{x} * sizeof(T)), clear, scale, samples + x, transparent + x);
}

void BandRowSamples(const BandPlan &plan, std::uint32_t y, std::uint32_t width, std::uint16_t *samples,
                    std::uint8_t *transparent)
{
    rt_visit_storage(plan.traits.storage,
                     [&](auto type) { RowSamples<decltype(type)>(plan, y, width, samples, transparent); });
}

// The samples of one channel of a row, `width` of them, at every
// `channels`-th sample of the row. The depth is the image's: one loop for
// each, with no test per sample.
void PutChannel(std::uint8_t *row, unsigned channel, unsigned channels, unsigned depth, std::uint32_t width,
                const std::uint16_t *samples)
{
    if (depth == 16) {
        std::uint8_t *at = row + 2 * std::size_t{channel};
        for (std::uint32_t x = 0; x < width; ++x, at += 2 * std::size_t{channels}) {
            at[0] = static_cast<std::uint8_t>(samples[x] >> 8);
            at[1] = static_cast<std::uint8_t>(samples[x]);
        }
    } else if (depth == 8) {
        std::uint8_t *at = row + channel;
        for (std::uint32_t x = 0; x < width; ++x, at += channels)
            *at = static_cast<std::uint8_t>(samples[x]);
    } else {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t bit = (std::size_t{x} * channels + channel) * depth;
            row[bit / 8] |= static_cast<std::uint8_t>(samples[x] << (8 - depth - bit % 8));
        }
    }
}

// One band's samples of a row and the row's transparency marks, in one
// allocation.
struct RowSpace {
    std::uint16_t *samples;
    std::uint8_t *transparent;
};

}  // namespace

std::uint8_t *rt_raster_to_png(const rt_raster_t &raster, const std::int32_t *bands, int band_count,
                               const PngLevels &levels, std::size_t header_room, std::size_t limit, std::size_t *length)
{
    const int count = bands != nullptr ? band_count : raster.numBands;
    if (raster.width == 0 || raster.height == 0 || !(count == 1 || count == 3 || count == 4))
        return nullptr;
    BandPlan plans[kMaxBands];
    bool every_sixteen = true;
    for (int i = 0; i < count; ++i) {
        const std::int32_t number = bands != nullptr ? bands[i] : i + 1;
        if (number < 1 || number > raster.numBands)
            return nullptr;
        const rt_band_t *band = raster.bands[number - 1];
        const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(band->pixtype);
        if (band->offline || !traits)
            return nullptr;
        plans[i].band = band;
        plans[i].traits = *traits;
        every_sixteen = every_sixteen && traits->png.colour_depth == 16;
    }

    // The depth of the image's samples, and which bands keep their values.
    const std::uint8_t grey_depth = plans[0].traits.png.grey_depth;
    const bool grey_as_is = count == 1 && grey_depth != 0;
    const std::uint8_t depth = grey_as_is ? grey_depth : every_sixteen ? 16 : 8;
    for (int i = 0; i < count; ++i)
        plans[i].drawn = grey_as_is || plans[i].traits.png.colour_depth == depth ? Drawn::kAsIs : Drawn::kScaled;
    const std::uint32_t width = raster.width;
    const std::uint64_t pixels = std::uint64_t{width} * raster.height;
    bool any_transparent = false;
    for (int i = 0; i < count; ++i) {
        SurveyBand(&plans[i], pixels);
        any_transparent = any_transparent || plans[i].any_transparent;
    }

    PngFormat format = {width, raster.height, PngColor::kGrey, depth, false, 0};
    // The sample a transparent pixel gets in a grey image drawn with tRNS.
    std::uint16_t transparent_sample = 0;
    bool alpha_channel = false;
    if (grey_as_is) {
        if (any_transparent) {
            const rt_band_t &band = *plans[0].band;
            const double top = static_cast<double>((1u << format.bit_depth) - 1);
            // A band flagged all nodata may hold any values; drawn all
            // transparent, every sample is the marked one.
            if (band.hasnodata && band.nodataval >= 0 && band.nodataval <= top &&
                band.nodataval == std::floor(band.nodataval))
                transparent_sample = static_cast<std::uint16_t>(band.nodataval);
            format.has_transparent_grey = true;
            format.transparent_grey = transparent_sample;
        }
    } else {
        alpha_channel = any_transparent || count == 4;
        if (count == 1)
            format.color = alpha_channel ? PngColor::kGreyAlpha : PngColor::kGrey;
        else
            format.color = alpha_channel ? PngColor::kRgba : PngColor::kRgb;
    }
    const int colour_channels = count == 4 ? 3 : count;
    const unsigned channels = static_cast<unsigned>(colour_channels + (alpha_channel ? 1 : 0));
    const std::uint16_t opaque = format.bit_depth == 16 ? 0xFFFF : 0xFF;

    PngStatus status;
    PngWriter *writer = PngBegin(format, levels, header_room, limit, kServerMemory, &status);
    if (writer == nullptr)
        return nullptr;
    const std::size_t row_bytes = PngRowBytes(format);
    RowSpace space;
    space.samples = static_cast<std::uint16_t *>(server_alloc(std::size_t{width} * (sizeof(std::uint16_t) + 1)));
    if (space.samples == nullptr) {
        PngAbandon(writer);
        return nullptr;
    }
    space.transparent = reinterpret_cast<std::uint8_t *>(space.samples + width);

    std::size_t input_row_bytes = 0;
    for (int i = 0; i < count; ++i)
        input_row_bytes += std::size_t{width} * static_cast<std::size_t>(plans[i].traits.size());
    std::size_t since_check = 0;
    for (std::uint32_t y = 0; y < raster.height && status == PngStatus::kOk; ++y) {
        if (since_check >= RT_PIXEL_SLICE) {
            server_check_for_interrupts();
            since_check = 0;
        }
        since_check += input_row_bytes + row_bytes;
        std::uint8_t *row = PngRow(writer);
        // Samples below a byte are ORed into their bytes; wider ones fill
        // every byte of the row.
        if (format.bit_depth < 8)
            std::memset(row, 0, row_bytes);
        std::memset(space.transparent, 0, width);
        std::uint16_t *samples = space.samples;
        for (int i = 0; i < count; ++i) {
            if (!any_transparent && plans[i].drawn == Drawn::kAsIs && depth == 8 &&
                plans[i].traits.storage == rt_storage::kUint8) {
                // Its bytes are the samples.
                const std::uint8_t *from = plans[i].band->data.mem + std::size_t{y} * width;
                std::uint8_t *to = row + i;
                for (std::uint32_t x = 0; x < width; ++x, to += channels)
                    *to = from[x];
                continue;
            }
            BandRowSamples(plans[i], y, width, samples, space.transparent);
            // The fourth band is the alpha channel, zero where any band
            // drawn is transparent; a grey image's transparent pixels get
            // the marked sample.
            if (i == colour_channels) {
                for (std::uint32_t x = 0; x < width; ++x)
                    samples[x] = space.transparent[x] ? 0 : samples[x];
            } else if (format.has_transparent_grey) {
                for (std::uint32_t x = 0; x < width; ++x)
                    samples[x] = space.transparent[x] ? transparent_sample : samples[x];
            }
            PutChannel(row, static_cast<unsigned>(i), channels, format.bit_depth, width, samples);
        }
        if (alpha_channel && count != 4) {
            for (std::uint32_t x = 0; x < width; ++x)
                samples[x] = space.transparent[x] ? 0 : opaque;
            PutChannel(row, channels - 1, channels, format.bit_depth, width, samples);
        }
        status = PngWriteRow(writer);
    }
    server_free(space.samples);
    if (status != PngStatus::kOk) {
        PngAbandon(writer);
        return nullptr;
    }
    return PngFinish(writer, length, &status);
}
