/*
 * Frees raster and band records together with the buffers they own; since a raster record only
 * points to its bands, they must go before the array that lists them.
 */
#include "raster/rt_raster.h"

#include "seam/diagnostics.h"
#include "seam/server_seam.h"

void rt_band_destroy(rt_band band)
{
    if (band == nullptr)
        return;
    RASTER_DEBUGF(3, "Destroying rt_band @ %p", static_cast<void *>(band));
    // `offline` tells which member of the union is live, so it is tested before any pointer in
    // there is read.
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
