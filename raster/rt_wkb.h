// Reader of the raster well-known binary form.
#pragma once

#include <cstdint>

#include "raster/rt_raster.h"

// Byte-order byte of a WKB.
inline constexpr std::uint8_t WKB_BIG_ENDIAN = 0;
inline constexpr std::uint8_t WKB_LITTLE_ENDIAN = 1;

// Length of the WKB header that precedes the bands.
inline constexpr std::size_t RT_WKB_HDR_SZ = 61;

// A new raster with all its bands attached, or null after a report to
// SetErrorMessage. The caller owns the raster, its bands array and its bands.
rt_raster rt_raster_from_wkb(const std::uint8_t *wkb, std::uint32_t wkbsize);

// Whether a format the reader hands SetErrorMessage is one of its notes (its
// entry, the end of its input, bytes left after the last band) rather than
// the report of a refusal.
bool rt_wkb_is_note(const char *format);

// Reads the band at *ptr, which must lie before end, and leaves *ptr just
// past it. A new unattached band, or null with everything it built released.
rt_band rt_band_from_wkb(std::uint16_t width, std::uint16_t height, const std::uint8_t **ptr, const std::uint8_t *end,
                         std::uint8_t endianness);

// Read the value at *from in the given byte order and advance *from. The
// caller has checked that the bytes are there.
std::uint32_t read_uint32(const std::uint8_t **from, std::uint8_t endianness);
double read_float64(const std::uint8_t **from, std::uint8_t endianness);
