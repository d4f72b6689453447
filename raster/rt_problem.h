// Why make_raster answers NULL for a WKB.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for any report: the sinks' buffer size.
inline constexpr std::size_t RT_PROBLEM_CAPACITY = 4096;

// Reads and serializes the WKB as make_raster does, with a reader attached
// to the sinks. False when both succeed; otherwise true, with `message`
// holding the first report the reader or serializer handed SetErrorMessage
// (its line end taken off): the refusal itself, such as a cut-short band or
// a pixel out of range, before the raster-level "Error reading WKB form of
// band" that follows it. Releases everything it built.
bool rt_raster_wkb_problem(const std::uint8_t *wkb, std::uint32_t wkbsize, char (&message)[RT_PROBLEM_CAPACITY]);
