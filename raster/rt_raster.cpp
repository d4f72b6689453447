/*
 * Answers pixel type names and sizes from one table and releases bands and rasters. Both lookups
 * go through find_pixtype, whose null makes them report the code and answer a fallback. Teardown
 * runs from the inside out: buffers, band records, the array that points to them, then the raster
 * record.
 */
#include "raster/rt_raster.h"

#include "seam/diagnostics.h"
#include "seam/server_seam.h"

namespace {

struct PixtypeInfo {
    const char *name;
    int size;
};

// Indexed by code; a null name marks an undefined code.
constexpr PixtypeInfo kPixtypes[] = {
    {"1BB", 1},   {"2BUI", 1},  {"4BUI", 1},  {"8BSI", 1},   {"8BUI", 1}, {"16BSI", 2},
    {"16BUI", 2}, {"32BSI", 4}, {"32BUI", 4}, {nullptr, -1}, {"32BF", 4}, {"64BF", 8},
};
constexpr unsigned kPixtypeCount = sizeof kPixtypes / sizeof kPixtypes[0];

const PixtypeInfo *find_pixtype(rt_pixtype pixtype)
{
    // The unsigned cast makes one comparison cover both ends: -1 becomes 4294967295 and fails the
    // bound just as 12 does.
    const unsigned code = static_cast<unsigned>(pixtype);
    if (code >= kPixtypeCount || kPixtypes[code].name == nullptr)
        return nullptr;
    return &kPixtypes[code];
}

}  // namespace

const char *rt_pixtype_name(rt_pixtype pixtype)
{
    const PixtypeInfo *info = find_pixtype(pixtype);
    if (info == nullptr) {
        SetErrorMessage("rt_pixtype_name: Unknown pixeltype %d", static_cast<int>(pixtype));
        return "Unknown";
    }
    return info->name;
}

int rt_pixtype_size(rt_pixtype pixtype)
{
    const PixtypeInfo *info = find_pixtype(pixtype);
    int size = -1;
    if (info == nullptr)
        SetErrorMessage("rt_pixtype_size: Unknown pixeltype %d", static_cast<int>(pixtype));
    else
        size = info->size;
    RASTER_DEBUGF(3, "Pixel type = %s and size = %d bytes", rt_pixtype_name(pixtype), size);
    return size;
}

void rt_band_destroy(rt_band band)
{
    if (band == nullptr)
        return;
    RASTER_DEBUGF(3, "Destroying rt_band @ %p", static_cast<void *>(band));
    // The flag says which union member is live; going by the other one would free an address that
    // was never allocated.
    if (band->offline) {
        if (band->data.offline.offlineMem != nullptr)
            server_free(band->data.offline.offlineMem);
        if (band->data.offline.path != nullptr)
            server_free(band->data.offline.path);
    } else if (band->data.mem != nullptr && band->ownsdata) {
        server_free(band->data.mem);
    }
    server_free(band);
}

void rt_raster_destroy_with_bands(rt_raster raster, int count)
{
    // Bands go first because their pointers sit in the array that rt_raster_destroy frees. Entries
    // from count on are not touched, so they may be unset.
    for (int i = 0; i < count; ++i)
        rt_band_destroy(raster->bands[i]);
    rt_raster_destroy(raster);
}

void rt_raster_destroy(rt_raster raster)
{
    RASTER_DEBUGF(3, "Destroying rt_raster @ %p", static_cast<void *>(raster));
    if (raster == nullptr)
        return;
    if (raster->bands != nullptr)
        server_free(raster->bands);
    server_free(raster);
}
