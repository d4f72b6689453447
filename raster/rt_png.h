// A raster drawn as a PNG image, one pixel per cell, top row first.
//
// One band is drawn grey, three RGB, four RGBA. As the pixel types' table
// says (rt_png_drawing): 1BB, 2BUI, 4BUI, 8BUI and 16BUI grey keep their
// values at their own depth; 8BUI bands are drawn as they are and 16BUI
// bands as 16-bit samples when every band drawn is 16BUI; every other band is scaled linearly from its smallest to its
// largest finite valid value onto 0-255 (a band of one value, or of none,
// draws 0; +Infinity 255 and -Infinity 0). A pixel is transparent where a
// band drawn holds its nodata value, is NaN, or is flagged all nodata:
// grey at its own depth marks its nodata value transparent (tRNS), every
// other image gains an alpha channel (zero there) when some pixel is
// transparent; the fourth band is the alpha channel otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/png_writer.h"
#include "raster/rt_raster.h"

// The PNG, allocated with server_alloc, `header_room` bytes in and
// `*length` bytes long with them, at most `limit`; or null for what cannot
// be drawn: no pixels, a band count other than 1, 3 or 4, a band number
// outside the raster, an offline band or one of an undefined type, a PNG
// beyond the limit. `bands`
// lists 1-based band numbers, `band_count` of them; null draws every band.
// Serves the host's interrupts between slices of rows; an allocation that
// fails is the host's error (with the system seam, a null answer).
std::uint8_t *rt_raster_to_png(const rt_raster_t &raster, const std::int32_t *bands, int band_count,
                               const PngLevels &levels, std::size_t header_room, std::size_t limit,
                               std::size_t *length);

// The levels raster_to_png draws with. Up to 4 MB of rows, libdeflate's
// level 1: on 256 x 256 tiles (bench_png, same run) it takes 0.3 to 0.7 of
// level 6's time and 0.5 to 0.8 of zlib's level 3 alone on the same rows,
// for PNGs 5 % smaller to 1 % larger than zlib's level 3 made; its level 3
// is 1.5 to 2 times as slow for PNGs up to 6 % smaller on integer bands.
// A larger raster streams through zlib at level 3, the level every PNG had
// before libdeflate, so its PNGs keep their size: on 2048 x 4096 rasters
// (bench_png, same run) zlib's level 1 takes 0.4 (8BUI) and 0.55 (32BF) of
// level 3's time for PNGs 3 % and 15 % larger.
inline constexpr PngLevels RT_PNG_LEVELS = {1, 3};
