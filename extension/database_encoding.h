// UTF-8 text made by the C++ readers, converted to the database encoding.
#pragma once

#include "postgres_headers.h"

#include <cstddef>

// The UTF-8 text of `utf8` in the database encoding, as a new value, built a
// slice at a time so that a cancel is served on the way; a character the
// encoding cannot hold is the server's conversion error.
text *ToDatabaseEncoding(const char *utf8, std::size_t length);
