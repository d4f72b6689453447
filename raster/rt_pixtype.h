// The pixel types and their traits table: what the WKB reader and writer,
// the serializer and its reader and the PNG drawing know of a type comes
// from its row in rt_pixtype_traits_of, and from nowhere else.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

// Pixel type codes. 9 and every code above 11 are undefined; the fixed
// underlying type lets any code read from input be held and reported.
enum rt_pixtype : std::int32_t {
    PT_1BB = 0,
    PT_2BUI = 1,
    PT_4BUI = 2,
    PT_8BSI = 3,
    PT_8BUI = 4,
    PT_16BSI = 5,
    PT_16BUI = 6,
    PT_32BSI = 7,
    PT_32BUI = 8,
    PT_32BF = 10,
    PT_64BF = 11,
};

// How one value of a type is held in a band's bytes: the C++ type of the
// value, which gives its size, its signedness and the range it can hold.
enum class rt_storage : std::uint8_t { kUint8, kInt8, kUint16, kInt16, kUint32, kInt32, kFloat32, kFloat64 };

// visit(T{}) for the storage's C++ type T: the one place where a storage
// becomes a type, for the loops compiled once per type.
template <typename Visit>
constexpr decltype(auto) rt_visit_storage(rt_storage storage, Visit &&visit)
{
    switch (storage) {
    case rt_storage::kUint8:
        return visit(std::uint8_t{});
    case rt_storage::kInt8:
        return visit(std::int8_t{});
    case rt_storage::kUint16:
        return visit(std::uint16_t{});
    case rt_storage::kInt16:
        return visit(std::int16_t{});
    case rt_storage::kUint32:
        return visit(std::uint32_t{});
    case rt_storage::kInt32:
        return visit(std::int32_t{});
    case rt_storage::kFloat32:
        return visit(float{});
    case rt_storage::kFloat64:
        return visit(double{});
    }
    __builtin_unreachable();
}

// How raster_to_png draws a band of the type (rt_png.h); a depth of 0 means
// that the band is scaled onto 8 bits.
struct rt_png_drawing {
    // A band drawn alone keeps its values as grey samples of this depth.
    std::uint8_t grey_depth;
    // A band drawn with others keeps its values as samples of this depth when
    // it is the image's: 16 when every band drawn has 16, else 8.
    std::uint8_t colour_depth;
};

struct rt_pixtype_traits {
    const char *name;
    rt_storage storage;
    // The largest value of a type narrower than its byte, which holds no
    // larger one; 0 for a type that fills its bytes.
    std::uint8_t sub_byte_maximum;
    rt_png_drawing png;

    constexpr int size() const
    {
        return rt_visit_storage(storage, [](auto value) { return static_cast<int>(sizeof value); });
    }
};

// The traits table: one row for each type, none for an undefined code. A
// type without its row does not compile (-Wswitch, an error here).
constexpr std::optional<rt_pixtype_traits> rt_pixtype_traits_of(rt_pixtype pixtype)
{
    switch (pixtype) {
    case PT_1BB:
        return rt_pixtype_traits{"1BB", rt_storage::kUint8, 1, {1, 0}};
    case PT_2BUI:
        return rt_pixtype_traits{"2BUI", rt_storage::kUint8, 3, {2, 0}};
    case PT_4BUI:
        return rt_pixtype_traits{"4BUI", rt_storage::kUint8, 15, {4, 0}};
    case PT_8BSI:
        return rt_pixtype_traits{"8BSI", rt_storage::kInt8, 0, {0, 0}};
    case PT_8BUI:
        return rt_pixtype_traits{"8BUI", rt_storage::kUint8, 0, {8, 8}};
    case PT_16BSI:
        return rt_pixtype_traits{"16BSI", rt_storage::kInt16, 0, {0, 0}};
    case PT_16BUI:
        return rt_pixtype_traits{"16BUI", rt_storage::kUint16, 0, {16, 16}};
    case PT_32BSI:
        return rt_pixtype_traits{"32BSI", rt_storage::kInt32, 0, {0, 0}};
    case PT_32BUI:
        return rt_pixtype_traits{"32BUI", rt_storage::kUint32, 0, {0, 0}};
    case PT_32BF:
        return rt_pixtype_traits{"32BF", rt_storage::kFloat32, 0, {0, 0}};
    case PT_64BF:
        return rt_pixtype_traits{"64BF", rt_storage::kFloat64, 0, {0, 0}};
    }
    return std::nullopt;
}

// One past the largest code of a type. The WKB reader calls a code up to it
// unknown and a larger one invalid; a band's flags hold the code in 4 bits.
inline constexpr std::int32_t RT_PIXTYPE_END = 12;

// What the readers and the drawing rely on of a row: a sub-byte type is one
// unsigned byte with a maximum of all ones, and a band drawn as it is holds
// unsigned values that fill the depth it is drawn at.
constexpr bool rt_pixtype_row_holds(const rt_pixtype_traits &traits)
{
    const std::uint64_t largest = rt_visit_storage(traits.storage, [&](auto value) -> std::uint64_t {
        using T = decltype(value);
        if constexpr (std::is_unsigned_v<T>)
            return traits.sub_byte_maximum != 0 ? traits.sub_byte_maximum : std::numeric_limits<T>::max();
        return 0;
    });
    const unsigned maximum = traits.sub_byte_maximum;
    const auto drawn_as_is = [&](unsigned depth) { return depth <= 16 && largest == (std::uint64_t{1} << depth) - 1; };
    return (maximum == 0 || (traits.storage == rt_storage::kUint8 && (maximum & (maximum + 1)) == 0)) &&
           (traits.png.grey_depth == 0 || drawn_as_is(traits.png.grey_depth)) &&
           (traits.png.colour_depth == 0 ||
            ((traits.png.colour_depth == 8 || traits.png.colour_depth == 16) && drawn_as_is(traits.png.colour_depth)));
}

// Every row holds, and RT_PIXTYPE_END follows the last one.
constexpr bool rt_pixtype_table_holds()
{
    bool holds = rt_pixtype_traits_of(static_cast<rt_pixtype>(RT_PIXTYPE_END - 1)).has_value();
    for (std::int32_t code = 0; code < 16; ++code) {
        const std::optional<rt_pixtype_traits> traits = rt_pixtype_traits_of(static_cast<rt_pixtype>(code));
        if (traits)
            holds = holds && code < RT_PIXTYPE_END && rt_pixtype_row_holds(*traits);
    }
    return holds;
}
static_assert(rt_pixtype_table_holds());

// The type's name, or "Unknown" (reported) for an undefined code.
const char *rt_pixtype_name(rt_pixtype pixtype);
// The type's size in bytes, or -1 (reported) for an undefined code.
int rt_pixtype_size(rt_pixtype pixtype);

// A value of the storage at `at`, its bytes reversed first when `flip`, as
// the band record's double. A 32BF value keeps its bits, NaNs included.
double rt_pixel_read(rt_storage storage, const std::uint8_t *at, bool flip);

// Writes `value` as a value of the storage at `at`, its bytes reversed when
// `flip`. An integer storage takes the value truncated toward zero and
// saturated to the 64-bit range (NaN as 0), and keeps its low bits; 32BF
// narrows as rt_double_to_float32_bits does.
void rt_pixel_write(rt_storage storage, double value, std::uint8_t *at, bool flip);
