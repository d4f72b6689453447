// raster_to_png's drawing of 256 x 256 tiles at each zlib level, beside the
// WKB reader on the same tiles in the same run: the time per tile, its
// ratio to reading the tile and to level 6, and the PNG's size against
// the tile's pixel bytes, for choosing the level tiles are served at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "raster/rt_png.h"
#include "raster/rt_wkb.h"
#include "raster/testing/wkb_builder.h"
#include "seam/server_seam.h"
#include "testing/ratio_reporter.h"

namespace {

constexpr std::uint16_t kTile = 256;
// Level 6 has to stay in the list: PrintRatios looks it up by name and skips the whole tile kind
// without it.
constexpr int kLevels[] = {1, 3, 6, 9};

struct TileKind {
    const char *name;
    rt_pixtype pixtype;
    int bands;
};
constexpr TileKind kKinds[] = {{"8BUI", PT_8BUI, 1},     {"8BUIx3", PT_8BUI, 3}, {"16BUI", PT_16BUI, 1},
                               {"16BUIx3", PT_16BUI, 3}, {"32BF", PT_32BF, 1},   {"32BFx3", PT_32BF, 3}};

// Terrain-like values: smooth waves with a little noise, as elevation,
// imagery and measurements have, in the type's range.
std::vector<std::uint8_t> TileWkb(const TileKind &kind)
{
    RasterHeader h;
    h.numBands = static_cast<std::uint16_t>(kind.bands);
    h.width = kTile;
    h.height = kTile;
    WkbBuilder wkb(WKB_LITTLE_ENDIAN);
    wkb.header(h);
    // The fixed seed gives every run of a kind the same tile, so the levels and the reader are
    // compared on equal input.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int b = 0; b < kind.bands; ++b) {
        std::vector<double> pixels;
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                // The wave stays within 1.3 either way. For 8BUI that puts values between 128 -
                // 117 - 3 = 8 and 128 + 117 + 3 = 248, and for 16BUI between 480 and 39520, so
                // nothing needs clamping. The band number shifts the phases, which keeps the bands
                // from being copies of each other.
                const double wave = std::sin(x / 23.0 + b) * std::cos(y / 31.0 - b) + 0.3 * std::sin((x + y) / 7.0);
                double value;
                if (kind.pixtype == PT_8BUI)
                    value = std::round(128 + 90 * wave + 3 * noise(random));
                else if (kind.pixtype == PT_16BUI)
                    value = std::round(20000 + 15000 * wave + 20 * noise(random));
                else
                    value = 1234.5 + 300 * wave + 0.5 * noise(random);
                pixels.push_back(value);
            }
        }
        wkb.band(kind.pixtype, 0, 0, pixels);
    }
    return wkb.bytes;
}

// DrawTile fills this while the benchmarks run and PrintRatios reads it afterwards, both under the
// registered run name. Repeated runs simply overwrite their entry.
std::map<std::string, double> png_ratio;  // PNG bytes over the tile's pixel bytes, by run name

void DrawTile(benchmark::State &state, TileKind kind, int level, const std::string &name)
{
    const std::vector<std::uint8_t> wkb = TileWkb(kind);
    // The tile is parsed once, outside the loop, so the time covers drawing and freeing the PNG
    // but not reading.
    rt_raster raster = rt_raster_from_wkb(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
    std::size_t length = 0;
    for (auto _ : state) {
        std::uint8_t *png = rt_raster_to_png(*raster, nullptr, 0, level, 0, SIZE_MAX, &length);
        benchmark::DoNotOptimize(png);
        server_free(png);
    }
    const double pixel_bytes = static_cast<double>(wkb.size() - RT_WKB_HDR_SZ);
    png_ratio[name] = static_cast<double>(length) / pixel_bytes;
    state.counters["png_KB"] = static_cast<double>(length) / 1e3;
    // The bytes counted are the tile's, not the PNG's. ReadTile counts the same amount, which lets
    // PrintRatios turn rates into time ratios.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(pixel_bytes)));
    rt_raster_destroy_with_bands(raster, raster->numBands);
}

void ReadTile(benchmark::State &state, TileKind kind)
{
    const std::vector<std::uint8_t> wkb = TileWkb(kind);
    for (auto _ : state) {
        rt_raster raster = rt_raster_from_wkb(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
        benchmark::DoNotOptimize(raster);
        // Destroying the raster is part of the measured time, and keeps memory from growing with
        // the iterations.
        rt_raster_destroy_with_bands(raster, raster->numBands);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(wkb.size() - RT_WKB_HDR_SZ)));
}

// For equal bytes, times relate inversely to rates, hence the other run's rate is divided by this
// one's. Reading at 1000 MB/s and drawing at 50 MB/s prints 20.0 under t/read.
void PrintRatios(const BenchmarkRates &rates)
{
    std::printf("\n%-10s %5s %10s %10s %10s %9s\n", "tile", "level", "us/tile", "t/read", "t/level 6", "PNG/raw");
    for (const TileKind &kind : kKinds) {
        const auto read = rates.find(std::string("read/") + kind.name);
        const auto six = rates.find(std::string("png/") + kind.name + "/6");
        // A run that was filtered out has no rate, and every row of this kind needs both of these.
        if (read == rates.end() || six == rates.end())
            continue;
        // Dividing by the rate gives the time per tile: one 8BUI band is 65536 bytes, so 65.536
        // MB/s prints 1000.0 us.
        const double bytes = static_cast<double>(kTile) * kTile * kind.bands * rt_pixtype_size(kind.pixtype);
        for (int level : kLevels) {
            const std::string name = std::string("png/") + kind.name + "/" + std::to_string(level);
            const auto rate = rates.find(name);
            if (rate == rates.end())
                continue;
            std::printf("%-10s %5d %10.1f %10.1f %10.2f %9.3f\n", kind.name, level, bytes / rate->second * 1e6,
                        read->second / rate->second, six->second / rate->second, png_ratio[name]);
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    for (const TileKind &kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("read/") + kind.name).c_str(), ReadTile, kind);
        for (int level : kLevels) {
            // PrintRatios rebuilds this name and the read one to find the rates, so the formats
            // must change together. The name is also passed to DrawTile as its key into png_ratio.
            const std::string name = std::string("png/") + kind.name + "/" + std::to_string(level);
            benchmark::RegisterBenchmark(name.c_str(), DrawTile, kind, level, name);
        }
    }
    return RunBenchmarksWithRatios(&argc, argv, PrintRatios);
}
