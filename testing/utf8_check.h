// The check of the tests and fuzz targets that a text is UTF-8. Written on
// its own, apart from the readers' sequence checks, so that a fault there
// does not hide itself.
#pragma once

#include <string_view>

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, surrogate or value past U+10FFFF.
// A zero byte is a character like any other here.
bool IsValidUtf8(std::string_view text);
