// Builds raster WKB in either byte order for tests and the fuzz target.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "raster/rt_raster.h"

struct RasterHeader {
    std::uint16_t numBands = 0;
    double scaleX = 1.0;
    double scaleY = -1.0;
    double ipX = 10.5;
    double ipY = -20.25;
    double skewX = 0.0;
    double skewY = 0.125;
    std::int32_t srid = 4326;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t version = 0;
};

class WkbBuilder {
public:
    explicit WkbBuilder(std::uint8_t endianness) : endianness_(endianness) {}

    std::vector<std::uint8_t> bytes;

    WkbBuilder &u8(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    WkbBuilder &u16(std::uint16_t value) { return put(&value, sizeof value); }
    WkbBuilder &u32(std::uint32_t value) { return put(&value, sizeof value); }
    WkbBuilder &f64(double value) { return put(&value, sizeof value); }
    WkbBuilder &text(const std::string &value)
    {
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }

    // The 61-byte header. The byte-order byte is written as given, even when
    // it is neither 0 nor 1; multi-byte fields are big-endian only for 0.
    WkbBuilder &header(const RasterHeader &h)
    {
        u8(endianness_).u16(h.version).u16(h.numBands);
        f64(h.scaleX).f64(h.scaleY).f64(h.ipX).f64(h.ipY).f64(h.skewX).f64(h.skewY);
        return u32(static_cast<std::uint32_t>(h.srid)).u16(h.width).u16(h.height);
    }

    // One value of the pixel type, in the builder's byte order, as the
    // writers write a nodata value: integer types take the value truncated
    // (so -1 gives all ones). A code without a type is a fault of the caller.
    WkbBuilder &value(rt_pixtype pixtype, double v)
    {
        const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(pixtype);
        if (!traits)
            std::abort();
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(traits->size()));
        rt_pixel_write(traits->storage, v, bytes.data() + at, endianness_ == 0);
        return *this;
    }

    // An in-database band: flags byte (pixtype | extra flag bits), nodata,
    // then one value per pixel.
    WkbBuilder &band(rt_pixtype pixtype, std::uint8_t flagBits, double nodata, const std::vector<double> &pixels)
    {
        u8(static_cast<std::uint8_t>(pixtype | flagBits));
        value(pixtype, nodata);
        for (double pixel : pixels)
            value(pixtype, pixel);
        return *this;
    }

    // An offline band; the path is written with its NUL.
    WkbBuilder &offline_band(rt_pixtype pixtype, std::uint8_t flagBits, double nodata, std::uint8_t bandNum,
                             const std::string &path)
    {
        u8(static_cast<std::uint8_t>(pixtype | flagBits | 0x80));
        value(pixtype, nodata);
        return u8(bandNum).text(path).u8(0);
    }

    // Re-encodes a raster as read by the reader, bit for bit: nodata and
    // pixels come from the records' bytes, not from arithmetic.
    WkbBuilder &raster(const rt_raster_t &r)
    {
        RasterHeader h;
        h.numBands = r.numBands;
        h.scaleX = r.scaleX;
        h.scaleY = r.scaleY;
        h.ipX = r.ipX;
        h.ipY = r.ipY;
        h.skewX = r.skewX;
        h.skewY = r.skewY;
        h.srid = r.srid;
        h.width = r.width;
        h.height = r.height;
        header(h);
        for (int i = 0; i < r.numBands; ++i)
            raster_band(*r.bands[i], std::size_t{r.width} * r.height);
        return *this;
    }

private:
    std::uint8_t endianness_;

    WkbBuilder &put(const void *value, std::size_t size)
    {
        std::uint8_t raw[8];
        std::memcpy(raw, value, size);
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(endianness_ == 0 ? raw[size - 1 - i] : raw[i]);
        return *this;
    }

    WkbBuilder &raster_band(const rt_band_t &b, std::size_t pixelCount)
    {
        std::uint8_t flags = static_cast<std::uint8_t>(b.pixtype);
        flags |= b.offline ? 0x80 : 0;
        flags |= b.hasnodata ? 0x40 : 0;
        flags |= b.isnodata ? 0x20 : 0;
        u8(flags);
        value(b.pixtype, b.nodataval);
        if (b.offline)
            return u8(b.data.offline.bandNum).text(b.data.offline.path).u8(0);
        const std::size_t pixbytes = static_cast<std::size_t>(rt_pixtype_size(b.pixtype));
        for (std::size_t i = 0; i < pixelCount; ++i)
            put(b.data.mem + i * pixbytes, pixbytes);
        return *this;
    }
};
