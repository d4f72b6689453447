// A PNG reader for the tests, independent of the writer: checks the
// signature, the chunk order and every CRC, inflates the image data with
// zlib, undoes the five filters and unpacks the samples. Non-interlaced
// grey, grey-alpha, palette, RGB and RGBA images of any allowed depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned bit_depth = 0;
    unsigned color_type = 0;
    unsigned channels = 0;
    bool has_transparent_grey = false;
    std::uint16_t transparent_grey = 0;
    // Colour type 3: red, green, blue of each entry; samples are indices.
    std::vector<std::uint8_t> palette;
    // width * height * channels samples at the image's depth, top row first.
    std::vector<std::uint16_t> samples;
    // The inflated image data: each row's filter-type byte and filtered bytes.
    std::vector<std::uint8_t> filtered_rows;
    // Empty when the PNG decoded; otherwise what was wrong with it.
    std::string error;

    std::uint16_t sample(std::uint32_t x, std::uint32_t y, unsigned channel) const
    {
        return samples[(std::size_t{y} * width + x) * channels + channel];
    }
};

DecodedPng DecodePng(const std::uint8_t *bytes, std::size_t length);

// Packs one row of samples at `bit_depth` into the layout the writer takes
// (16-bit samples big-endian, smaller ones from the high bit).
std::vector<std::uint8_t> PackPngRow(const std::uint16_t *samples, std::size_t count, unsigned bit_depth);
