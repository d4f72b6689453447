// UTF-8 text made by the C++ readers, converted to the database encoding.
#pragma once

#include "postgres_headers.h"

#include <cstddef>

// The UTF-8 text of `utf8` in the database encoding, as a new value, built a
// slice at a time so that a cancel is served on the way; a character the
// encoding cannot hold is the server's conversion error.
text *ToDatabaseEncoding(const char *utf8, std::size_t length);

// The zero-terminated UTF-8 text `utf8` in the database's encoding, a slice
// at a time like ToDatabaseEncoding, but a character the encoding cannot hold
// becomes "?", for results that are never an error. `utf8` itself in UTF-8
// and SQL_ASCII databases.
char *ToDatabaseEncodingReplacing(char *utf8);

// `value`, a text value of UTF-8, in the database's encoding: `value` itself
// in UTF-8 and SQL_ASCII databases, else ToDatabaseEncoding's new value, and
// `value` is freed.
text *InDatabaseEncoding(text *value);
