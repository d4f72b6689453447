// A jsonb value from JSON text, for the functions that answer in jsonb.
#pragma once

#include "extension/postgres_headers.h"

// The jsonb value that `json` (zero-terminated, in the database's encoding)
// reads as; malformed JSON is jsonb's own error.
Datum JsonbFromText(const char *json);
