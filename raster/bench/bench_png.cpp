// raster_to_png's drawing of 256 x 256 tiles at each compression level,
// beside the WKB reader on the same tiles and the compressors alone on the
// PNG's own filtered rows, in the same run: the time per tile, its ratio to
// reading the tile, to level 6, to libdeflate's whole-buffer compression of
// the rows (as the writer calls it, its compressor allocated and freed) and
// to zlib's at the same level, and the PNG's size against the tile's pixel
// bytes and zlib's stream against libdeflate's, for choosing the library
// and the level tiles are served at. Then rasters too large to compress at
// once, streamed through zlib at levels 1 and 3: the time and the PNG's
// size against level 3's, for the level they are streamed at.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "image/testing/png_decoder.h"
#include "raster/rt_png.h"
#include "raster/rt_wkb.h"
#include "raster/testing/wkb_builder.h"
#include "seam/server_seam.h"
#include "testing/ratio_reporter.h"

namespace {

constexpr std::uint16_t kTile = 256;
constexpr int kLevels[] = {1, 3, 6, 9};
// A raster of 8 MB of rows, twice what is compressed at once.
constexpr std::uint16_t kLargeWidth = 2048, kLargeHeight = 4096;
constexpr int kStreamedLevels[] = {1, 3};

struct TileKind {
    const char *name;
    rt_pixtype pixtype;
    int bands;
};
constexpr TileKind kKinds[] = {{"8BUI", PT_8BUI, 1},     {"8BUIx3", PT_8BUI, 3}, {"16BUI", PT_16BUI, 1},
                               {"16BUIx3", PT_16BUI, 3}, {"32BF", PT_32BF, 1},   {"32BFx3", PT_32BF, 3}};
constexpr TileKind kLargeKinds[] = {{"8BUI", PT_8BUI, 1}, {"32BF", PT_32BF, 1}};

// Terrain-like values: smooth waves with a little noise, as elevation,
// imagery and measurements have, in the type's range.
std::vector<std::uint8_t> TileWkb(const TileKind &kind, std::uint16_t width = kTile, std::uint16_t height = kTile)
{
    RasterHeader h;
    h.numBands = static_cast<std::uint16_t>(kind.bands);
    h.width = width;
    h.height = height;
    WkbBuilder wkb(WKB_LITTLE_ENDIAN);
    wkb.header(h);
    std::mt19937 random(42);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int b = 0; b < kind.bands; ++b) {
        std::vector<double> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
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

std::map<std::string, double> png_ratio;          // PNG bytes over the tile's pixel bytes, by run name
std::map<std::string, double> libdeflate_length;  // libdeflate's stream of the rows, by the PNG's run name
std::map<std::string, double> zlib_ratio;         // zlib's stream over libdeflate's, by the PNG's run name

// The filtered rows of the tile's PNG at `level`, as its writer compressed them.
std::vector<std::uint8_t> FilteredRows(const TileKind &kind, int level)
{
    const std::vector<std::uint8_t> wkb = TileWkb(kind);
    rt_raster raster = rt_raster_from_wkb(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
    std::size_t length = 0;
    std::uint8_t *png = rt_raster_to_png(*raster, nullptr, 0, {level, level}, 0, SIZE_MAX, &length);
    std::vector<std::uint8_t> rows = DecodePng(png, length).filtered_rows;
    server_free(png);
    rt_raster_destroy_with_bands(raster, raster->numBands);
    return rows;
}

// Draws the raster of `wkb` at `levels`, and records its PNG's size over
// the pixel bytes under `name`.
void DrawRaster(benchmark::State &state, const std::vector<std::uint8_t> &wkb, PngLevels levels,
                const std::string &name)
{
    rt_raster raster = rt_raster_from_wkb(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
    std::size_t length = 0;
    for (auto _ : state) {
        std::uint8_t *png = rt_raster_to_png(*raster, nullptr, 0, levels, 0, SIZE_MAX, &length);
        benchmark::DoNotOptimize(png);
        server_free(png);
    }
    const double pixel_bytes = static_cast<double>(wkb.size() - RT_WKB_HDR_SZ);
    png_ratio[name] = static_cast<double>(length) / pixel_bytes;
    state.counters["png_KB"] = static_cast<double>(length) / 1e3;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(pixel_bytes)));
    rt_raster_destroy_with_bands(raster, raster->numBands);
}

void DrawTile(benchmark::State &state, TileKind kind, int level, const std::string &name)
{
    DrawRaster(state, TileWkb(kind), {level, level}, name);
}

// A large raster drawn with zlib streaming its rows at `level`.
void DrawStreamed(benchmark::State &state, TileKind kind, int level, const std::string &name)
{
    DrawRaster(state, TileWkb(kind, kLargeWidth, kLargeHeight), {RT_PNG_LEVELS.whole, level}, name);
}

std::string StreamedName(const TileKind &kind, int level)
{
    return std::string("stream/") + kind.name + "/" + std::to_string(level);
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

// One compressor alone on the rows; the rate counts the tile's pixel bytes,
// as the drawing's does.
void CompressRows(benchmark::State &state, TileKind kind, int level, bool zlib, const std::string &png_name)
{
    const std::vector<std::uint8_t> rows = FilteredRows(kind, level);
    std::vector<std::uint8_t> out(compressBound(rows.size()));
    std::size_t length = 0;
    for (auto _ : state) {
        if (zlib) {
            uLongf written = out.size();
            compress2(out.data(), &written, rows.data(), rows.size(), level);
            length = written;
        } else {
            libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
            length = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.data(), out.size());
            libdeflate_free_compressor(compressor);
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (zlib)
        zlib_ratio[png_name] = static_cast<double>(length) / libdeflate_length[png_name];
    else
        libdeflate_length[png_name] = static_cast<double>(length);
    const double pixel_bytes = static_cast<double>(kTile) * kTile * kind.bands * rt_pixtype_size(kind.pixtype);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(pixel_bytes)));
}

void PrintRatios(const BenchmarkRates &rates)
{
    std::printf("\n%-10s %5s %10s %10s %10s %12s %10s %9s %10s\n", "tile", "level", "us/tile", "t/read", "t/level 6",
                "t/libdeflate", "t/zlib", "PNG/raw", "zlib/libd");
    for (const TileKind &kind : kKinds) {
        const auto read = rates.find(std::string("read/") + kind.name);
        const auto six = rates.find(std::string("png/") + kind.name + "/6");
        if (read == rates.end() || six == rates.end())
            continue;
        const double bytes = static_cast<double>(kTile) * kTile * kind.bands * rt_pixtype_size(kind.pixtype);
        for (int level : kLevels) {
            const std::string name = std::string("png/") + kind.name + "/" + std::to_string(level);
            const auto rate = rates.find(name);
            const auto libdeflate = rates.find("libdeflate/" + name.substr(4));
            const auto zlib = rates.find("zlib/" + name.substr(4));
            if (rate == rates.end() || libdeflate == rates.end() || zlib == rates.end())
                continue;
            std::printf("%-10s %5d %10.1f %10.1f %10.2f %12.2f %10.2f %9.3f %10.3f\n", kind.name, level,
                        bytes / rate->second * 1e6, read->second / rate->second, six->second / rate->second,
                        libdeflate->second / rate->second, zlib->second / rate->second, png_ratio[name],
                        zlib_ratio[name]);
        }
    }
    std::printf("\n%-10s %5s %10s %10s %9s %12s\n", "streamed", "zlib", "ms/image", "t/level 3", "PNG/raw",
                "PNG/level 3");
    for (const TileKind &kind : kLargeKinds) {
        const std::string three = StreamedName(kind, 3);
        const auto three_rate = rates.find(three);
        if (three_rate == rates.end())
            continue;
        const double bytes = static_cast<double>(kLargeWidth) * kLargeHeight * rt_pixtype_size(kind.pixtype);
        for (int level : kStreamedLevels) {
            const std::string name = StreamedName(kind, level);
            const auto rate = rates.find(name);
            if (rate == rates.end())
                continue;
            std::printf("%-10s %5d %10.1f %10.2f %9.3f %12.3f\n", kind.name, level, bytes / rate->second * 1e3,
                        three_rate->second / rate->second, png_ratio[name], png_ratio[name] / png_ratio[three]);
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    for (const TileKind &kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("read/") + kind.name).c_str(), ReadTile, kind);
        for (int level : kLevels) {
            const std::string name = std::string("png/") + kind.name + "/" + std::to_string(level);
            benchmark::RegisterBenchmark(name.c_str(), DrawTile, kind, level, name);
            benchmark::RegisterBenchmark(("libdeflate/" + name.substr(4)).c_str(), CompressRows, kind, level, false,
                                         name);
            benchmark::RegisterBenchmark(("zlib/" + name.substr(4)).c_str(), CompressRows, kind, level, true, name);
        }
    }
    for (const TileKind &kind : kLargeKinds) {
        for (int level : kStreamedLevels) {
            const std::string name = StreamedName(kind, level);
            benchmark::RegisterBenchmark(name.c_str(), DrawStreamed, kind, level, name);
        }
    }
    return RunBenchmarksWithRatios(&argc, argv, PrintRatios);
}
