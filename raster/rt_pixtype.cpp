/*
 * Converts single pixel values between their stored bytes and double, and looks up names and sizes
 * of pixel types. Both conversions go through rt_visit_storage, so their type branches are settled
 * at compile time. Reading flips before decoding and writing flips after encoding, which keeps the
 * conversion itself in host byte order.
 */
#include "raster/rt_pixtype.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "raster/rt_endian.h"
#include "raster/rt_float32.h"
#include "raster/rt_load.h"
#include "seam/diagnostics.h"

namespace {

// Truncates toward zero into the 64-bit range without undefined behaviour.
std::int64_t truncate_saturated(double value)
{
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // 2^63 itself does not fit, hence >=; -2^63 does, hence the strict < below.
    if (value >= 0x1p63)
        return INT64_MAX;
    if (value < -0x1p63)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

}  // namespace

const char *rt_pixtype_name(rt_pixtype pixtype)
{
    const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(pixtype);
    if (!traits) {
        SetErrorMessage("rt_pixtype_name: Unknown pixeltype %d", static_cast<int>(pixtype));
        return "Unknown";
    }
    // The name is a string literal, so it outlives the local traits.
    return traits->name;
}

int rt_pixtype_size(rt_pixtype pixtype)
{
    const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(pixtype);
    int size = -1;
    if (!traits)
        SetErrorMessage("rt_pixtype_size: Unknown pixeltype %d", static_cast<int>(pixtype));
    else
        size = traits->size();
    RASTER_DEBUGF(3, "Pixel type = %s and size = %d bytes", rt_pixtype_name(pixtype), size);
    return size;
}

double rt_pixel_read(rt_storage storage, const std::uint8_t *at, bool flip)
{
    return rt_visit_storage(storage, [&](auto type) {
        using T = decltype(type);
        // Flipping a copy leaves the band's own bytes untouched.
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, at, sizeof bytes);
        if (flip)
            flip_endian<sizeof(T)>(bytes);
        if constexpr (std::is_same_v<T, float>)
            return rt_float32_bits_to_double(rt_load<std::uint32_t>(bytes));
        else
            return static_cast<double>(rt_load<T>(bytes));
    });
}

void rt_pixel_write(rt_storage storage, double value, std::uint8_t *at, bool flip)
{
    rt_visit_storage(storage, [&](auto type) {
        using T = decltype(type);
        if constexpr (std::is_same_v<T, float>) {
            const std::uint32_t bits = rt_double_to_float32_bits(value);
            std::memcpy(at, &bits, sizeof bits);
        } else if constexpr (std::is_same_v<T, double>) {
            std::memcpy(at, &value, sizeof value);
        } else {
            // The unsigned cast wraps modulo the type's width: 300 stored as 8BUI becomes 44, and
            // 1e30 saturates first, then becomes 255.
            const auto bits = static_cast<std::make_unsigned_t<T>>(truncate_saturated(value));
            std::memcpy(at, &bits, sizeof bits);
        }
        if (flip)
            flip_endian<sizeof(T)>(at);
    });
}
