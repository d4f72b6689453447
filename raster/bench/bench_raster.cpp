// The WKB reader plus the serializer on one-band rasters, beside memcpy of the
// same pixel bytes in the same run. Prints MB/s and the ratio to memcpy, and
// the memory alive at the serializer's peak against input + pixels + output.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "raster/rt_serialize.h"
#include "raster/rt_wkb.h"
#include "raster/testing/wkb_builder.h"
#include "seam/diagnostics.h"
#include "seam/server_seam.h"
#include "testing/ratio_reporter.h"

namespace {

struct Shape {
    const char *name;
    std::uint16_t width, height;  // with 1 byte per pixel
};
// 256 bytes, about 1 KB, 1 MB and 64 MB of pixels for the 1-byte type; the 8-byte type
// keeps the byte count by using an eighth of the rows.
// A 16 x 16 tile is the small raster databases store by the million.
constexpr Shape kShapes[] = {{"256B", 16, 16}, {"1KB", 32, 32}, {"1MB", 1024, 1024}, {"64MB", 8192, 8192}};

std::vector<std::uint8_t> make_wkb(std::uint8_t order, rt_pixtype pixtype, std::uint16_t width, std::uint16_t height)
{
    RasterHeader h;
    h.numBands = 1;
    h.width = width;
    h.height = height;
    WkbBuilder wkb(order);
    wkb.header(h).u8(static_cast<std::uint8_t>(pixtype | 0x40)).value(pixtype, 0);
    const std::size_t pixelBytes = std::size_t{width} * height * static_cast<std::size_t>(rt_pixtype_size(pixtype));
    wkb.bytes.reserve(wkb.bytes.size() + pixelBytes);
    for (std::size_t i = 0; i < pixelBytes; ++i)
        wkb.bytes.push_back(static_cast<std::uint8_t>(i * 7 % 251 % 2));  // valid for every type
    return wkb.bytes;
}

std::size_t heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void read_and_serialize(benchmark::State &state, std::uint8_t order, rt_pixtype pixtype, Shape shape)
{
    const std::uint16_t height = pixtype == PT_64BF ? static_cast<std::uint16_t>(shape.height / 8) : shape.height;
    const std::vector<std::uint8_t> wkb = make_wkb(order, pixtype, shape.width, height);
    const std::size_t pixelBytes =
        std::size_t{shape.width} * height * static_cast<std::size_t>(rt_pixtype_size(pixtype));

    // One measured pass for the peak: everything allocated beyond the input
    // while the raster and its serialized form are both alive.
    const std::size_t before = heap_in_use();
    rt_raster raster = rt_raster_from_wkb(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
    std::uint8_t *out = raster ? rt_raster_serialize(raster) : nullptr;
    if (out == nullptr) {
        state.SkipWithError("raster refused");
        return;
    }
    const double alive = static_cast<double>(wkb.size() + heap_in_use() - before);
    const double bound = static_cast<double>(wkb.size() + pixelBytes + raster->size);
    server_free(out);
    rt_raster_destroy_with_bands(raster, raster->numBands);

    for (auto _ : state) {
        raster = rt_raster_from_wkb(wkb.data(), static_cast<std::uint32_t>(wkb.size()));
        out = rt_raster_serialize(raster);
        benchmark::DoNotOptimize(out);
        server_free(out);
        rt_raster_destroy_with_bands(raster, raster->numBands);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixelBytes));
    state.counters["peak_MB"] = alive / 1e6;
    state.counters["peak_vs_in+pix+out"] = alive / bound;
}

void copy_baseline(benchmark::State &state, std::size_t bytes)
{
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<std::uint8_t> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// One trace through the diagnostic sink as make_raster makes it, with no
// reader attached (a reader and serializer pass makes some forty such calls).
void trace_call(benchmark::State &state)
{
    for (auto _ : state)
        RASTER_DEBUGF(3, "Size after alignment is %d", static_cast<int>(state.iterations()));
}

// The same with a reader that wants every message: what formatting costs,
// as raster_wkb_problem pays it for the messages it asks for.
void trace_call_read(benchmark::State &state)
{
    const DiagnosticReader reader{
        [](void *, DiagnosticSink, const char *) { return true; },
        [](void *, DiagnosticSink, const char *, const char *message) { benchmark::DoNotOptimize(message); }, nullptr};
    AttachDiagnosticReader(&reader);
    for (auto _ : state)
        RASTER_DEBUGF(3, "Size after alignment is %d", static_cast<int>(state.iterations()));
    AttachDiagnosticReader(nullptr);
}

// Each reader run's speed over the memcpy run of its size.
void print_ratios(const BenchmarkRates &rates)
{
    std::printf("\n%-36s %12s %12s %8s %8s\n", "read+serialize", "MB/s", "memcpy MB/s", "ratio", "target");
    for (const auto &[name, rate] : rates) {
        if (name.rfind("read_serialize/", 0) != 0)
            continue;
        const std::string size = name.substr(name.rfind('/') + 1);
        const auto baseline = rates.find("memcpy/" + size);
        if (baseline == rates.end())
            continue;
        const bool big = name.find("/BE/") != std::string::npos;
        std::printf("%-36s %12.0f %12.0f %8.3f %8s\n", name.c_str(), rate / 1e6, baseline->second / 1e6,
                    rate / baseline->second, big ? "1/6" : "1/3");
    }
}

// Unless --cold_heap is given, freed blocks stay with the C library's heap,
// so that large runs measure the copies and byte swaps rather than the
// kernel's faulting-in and zeroing of fresh pages for every raster.
bool keep_heap_warm(int *argc, char **argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--cold_heap") == 0) {
            for (int j = i; j + 1 < *argc; ++j)
                argv[j] = argv[j + 1];
            --*argc;
            return false;
        }
    }
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    std::printf("heap: %s\n", keep_heap_warm(&argc, argv) ? "warm (freed blocks reused)" : "cold (fresh pages)");
    benchmark::RegisterBenchmark("trace_call", trace_call);
    benchmark::RegisterBenchmark("trace_call_read", trace_call_read);
    for (const Shape &shape : kShapes) {
        benchmark::RegisterBenchmark((std::string("memcpy/") + shape.name).c_str(), copy_baseline,
                                     std::size_t{shape.width} * shape.height);
        for (std::uint8_t order : {WKB_LITTLE_ENDIAN, WKB_BIG_ENDIAN}) {
            for (rt_pixtype pixtype : {PT_8BUI, PT_64BF}) {
                const std::string name = std::string("read_serialize/") + (order == WKB_BIG_ENDIAN ? "BE/" : "LE/") +
                                         rt_pixtype_name(pixtype) + "/" + shape.name;
                benchmark::RegisterBenchmark(name.c_str(), read_and_serialize, order, pixtype, shape);
            }
        }
    }
    return RunBenchmarksWithRatios(&argc, argv, print_ratios);
}
