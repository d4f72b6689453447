// Reads arbitrary bytes as raster WKB and as the serialized form, and checks
// what holds between the two forms:
// - a raster read from WKB serializes to the computed length, and written
//   back as WKB in the other byte order it serializes to the very same bytes;
// - the reason for a refusal is given exactly when the reader or the
//   serializer refuses;
// - a serialized raster reads back, and is written back as WKB in either
//   order that reads and serializes to the same bytes again (raster_to_wkb
//   then make_raster);
// - inspection of the WKB and of its serialized form agree on every field;
// - bytes accepted as the serialized form come back through WKB unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/rt_deserialize.h"
#include "raster/rt_inspect.h"
#include "raster/rt_problem.h"
#include "raster/rt_serialize.h"
#include "raster/rt_wkb.h"
#include "raster/rt_wkb_writer.h"
#include "raster/testing/wkb_builder.h"
#include "seam/server_seam.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// make_raster's work: the serialized form, or empty when refused.
Bytes make_raster(const std::uint8_t *wkb, std::size_t size)
{
    rt_raster raster = rt_raster_from_wkb(wkb, static_cast<std::uint32_t>(size));
    if (raster == nullptr)
        return {};
    std::uint8_t *serialized = rt_raster_serialize(raster);
    require(serialized != nullptr);
    Bytes form(serialized, serialized + raster->size);
    server_free(serialized);
    rt_raster_destroy_with_bands(raster, raster->numBands);
    return form;
}

// raster_to_wkb's work on a payload the form reader accepted, in one order.
Bytes to_wkb(rt_raster raster, std::uint8_t order)
{
    std::uint32_t length = 0;
    std::uint8_t *wkb = rt_raster_to_wkb(raster, order, 0, &length);
    require(wkb != nullptr);
    Bytes bytes(wkb, wkb + length);
    server_free(wkb);
    return bytes;
}

// The payload comes back through WKB in both orders as it stands.
void require_round_trip(const std::uint8_t *payload, std::size_t size)
{
    rt_raster raster = rt_raster_from_serialized(payload, static_cast<std::uint32_t>(size));
    require(raster != nullptr);
    for (std::uint8_t order : {WKB_LITTLE_ENDIAN, WKB_BIG_ENDIAN}) {
        const Bytes wkb = to_wkb(raster, order);
        const Bytes again = make_raster(wkb.data(), wkb.size());
        require(again.size() == size + 4 && std::memcmp(again.data() + 4, payload, size) == 0);
    }
    rt_raster_destroy_with_bands(raster, raster->numBands);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const auto length32 = static_cast<std::uint32_t>(size);

    char problem[RT_PROBLEM_CAPACITY];
    const bool refused = rt_raster_wkb_problem(data, length32, problem);

    // Arbitrary bytes taken as the serialized form.
    if (rt_raster rawForm = rt_raster_from_serialized(data, length32)) {
        rt_raster_destroy_with_bands(rawForm, rawForm->numBands);
        require_round_trip(data, size);
    }

    rt_raster raster = rt_raster_from_wkb(data, length32);
    require(refused == (raster == nullptr) && refused == (problem[0] != '\0'));
    if (raster == nullptr)
        return 0;

    const std::uint32_t length = rt_raster_serialized_size(raster);
    std::uint8_t *serialized = rt_raster_serialize(raster);
    require(serialized != nullptr);
    require(raster->size == length);
    std::uint32_t sizeWord;
    std::memcpy(&sizeWord, serialized, sizeof sizeWord);
    require(sizeWord == length);

    WkbBuilder twin(data[0] == WKB_BIG_ENDIAN ? WKB_LITTLE_ENDIAN : WKB_BIG_ENDIAN);
    twin.raster(*raster);
    // A band without pixels must still be followed by a byte; trailing bytes
    // are ignored, so one spare byte keeps an exact re-encoding readable.
    twin.u8(0);
    const Bytes twinForm = make_raster(twin.bytes.data(), twin.bytes.size());
    require(twinForm.size() == length && std::memcmp(serialized, twinForm.data(), length) == 0);

    require_round_trip(serialized + 4, length - 4);

    // Inspection: the serialized form is recognised as such; the WKB may be
    // taken for a serialized form only if it is one exactly. Either way the
    // two readings describe the same raster, field for field.
    const rt_raster_inspected fromForm = rt_raster_inspect(serialized + 4, length - 4);
    require(fromForm.form == rt_form::kSerialized && fromForm.version == 0);
    const rt_raster_inspected fromWkb = rt_raster_inspect(data, length32);
    require(fromWkb.form != rt_form::kNeither);
    // (Bytes that are a serialized form exactly are read as one, checked above.)
    for (rt_raster inspected : {fromForm.raster, fromWkb.form == rt_form::kWkb ? fromWkb.raster : fromForm.raster}) {
        std::uint8_t *again = rt_raster_serialize(inspected);
        require(again != nullptr && inspected->size == length && std::memcmp(again, serialized, length) == 0);
        server_free(again);
    }
    if (fromWkb.form == rt_form::kWkb) {
        const std::uint16_t version = data[0] == WKB_BIG_ENDIAN ? static_cast<std::uint16_t>(data[1] << 8 | data[2])
                                                                : static_cast<std::uint16_t>(data[2] << 8 | data[1]);
        require(fromWkb.version == version);
    }
    rt_raster_destroy_with_bands(fromWkb.raster, fromWkb.raster->numBands);
    rt_raster_destroy_with_bands(fromForm.raster, fromForm.raster->numBands);

    server_free(serialized);
    rt_raster_destroy_with_bands(raster, raster->numBands);
    return 0;
}
