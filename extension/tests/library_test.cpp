/*
 * Checks the built extension library from outside the server, in two independent ways. One test
 * lists the library's dynamic symbols with nm and compares them with a fixed set of names; the
 * other loads the library, calls its magic function and reads the returned record byte by byte.
 * Neither calls an SQL function, so no running server is needed.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// Every symbol the server may look up, and nothing else.
const std::set<std::string> kExportedSymbols = {
    "Pg_magic_func",
    "hello",
    "pg_finfo_hello",
    "unc_to_local_path",
    "pg_finfo_unc_to_local_path",
    "convert_rtf1",
    "pg_finfo_convert_rtf1",
    "convert_rtf2",
    "pg_finfo_convert_rtf2",
    "make_raster",
    "pg_finfo_make_raster",
    "raster_wkb_problem",
    "pg_finfo_raster_wkb_problem",
    "raster_info",
    "pg_finfo_raster_info",
    "raster_to_wkb",
    "pg_finfo_raster_to_wkb",
    "raster_to_png",
    "pg_finfo_raster_to_png",
    "rtf_pictures",
    "pg_finfo_rtf_pictures",
    "rtf_pictures_bytea",
    "pg_finfo_rtf_pictures_bytea",
    "rtf_to_text",
    "pg_finfo_rtf_to_text",
    "rtf_to_text_bytea",
    "pg_finfo_rtf_to_text_bytea",
    "rtf_to_html",
    "pg_finfo_rtf_to_html",
    "rtf_to_html_bytea",
    "pg_finfo_rtf_to_html_bytea",
    "rtf_to_html_styled",
    "pg_finfo_rtf_to_html_styled",
    "rtf_to_html_bytea_styled",
    "pg_finfo_rtf_to_html_bytea_styled",
    "rtf_info",
    "pg_finfo_rtf_info",
    "rtf_info_bytea",
    "pg_finfo_rtf_info_bytea",
    "rtf_decompress",
    "pg_finfo_rtf_decompress",
    "rtf_compressed_problem",
    "pg_finfo_rtf_compressed_problem",
};

// In nm's posix format a line starts with the symbol's name and a space, so "hello T 1a20 2f"
// yields "hello". A set drops repeats and ignores nm's order.
std::set<std::string> DefinedDynamicSymbols(const char *library)
{
    const std::string command = std::string("nm -D --defined-only --format=posix ") + library;
    std::FILE *pipe = popen(command.c_str(), "r");
    std::set<std::string> symbols;
    // The empty set cannot equal the expected names, so a failed popen still fails the test.
    if (pipe == nullptr)
        return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const char *space = std::strchr(line, ' ');
        if (space != nullptr)
            symbols.emplace(line, static_cast<std::size_t>(space - line));
    }
    // pclose returns the command's exit status, so an nm that is missing or cannot read the
    // library is reported here.
    EXPECT_EQ(pclose(pipe), 0);
    return symbols;
}

TEST(Library, ExportsExactlyTheServerEntryPoints)
{
    // Equality fails both ways: on an expected name that is missing and on an extra one that
    // leaked out.
    EXPECT_EQ(DefinedDynamicSymbols(QUORVALE_PG_LIBRARY), kExportedSymbols);
}

// The record is read field by field at its documented offsets, not through
// the server's struct, so that a layout change shows.
TEST(Library, MagicBlockMatchesPostgres18)
{
    // Lazy binding lets the load succeed while the server's functions are unresolved; they would
    // be looked up only when first called.
    void *handle = dlopen(QUORVALE_PG_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using MagicFunction = const unsigned char *(*)();
    auto magic_function = reinterpret_cast<MagicFunction>(dlsym(handle, "Pg_magic_func"));
    ASSERT_NE(magic_function, nullptr);
    const unsigned char *block = magic_function();

    // memcpy reads the field without assuming alignment or breaking aliasing rules.
    auto int32_at = [block](std::size_t offset) {
        std::int32_t value;
        std::memcpy(&value, block + offset, sizeof value);
        return value;
    };
    EXPECT_EQ(int32_at(0), 72);    // length of the record
    EXPECT_EQ(int32_at(4), 1800);  // server major version
    EXPECT_EQ(int32_at(8), 100);   // maximum function arguments
    EXPECT_EQ(int32_at(12), 32);   // maximum index keys
    EXPECT_EQ(int32_at(16), 64);   // maximum identifier length
    EXPECT_EQ(int32_at(20), 1);    // 8-byte floats by value

    char abi_tag[32];
    std::memcpy(abi_tag, block + 24, sizeof abi_tag);
    // strnlen stops at the field's end even if no terminator is there.
    EXPECT_EQ(std::string(abi_tag, strnlen(abi_tag, sizeof abi_tag)), "PostgreSQL");
    for (std::size_t i = std::strlen("PostgreSQL"); i < sizeof abi_tag; ++i)
        EXPECT_EQ(abi_tag[i], 0) << "ABI tag byte " << i;

    const void *name;
    const void *version;
    // The tag ends at 24 + 32 = 56; two 8-byte pointers follow, ending at 72, the record's length.
    std::memcpy(&name, block + 56, sizeof name);
    std::memcpy(&version, block + 64, sizeof version);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(version, nullptr);

    // The record lies in the library's own memory, so it must not be read after this.
    dlclose(handle);
}

}  // namespace
