#include "extension/jsonb_from_text.h"

extern "C" {
#include "utils/fmgroids.h"
}

Datum JsonbFromText(const char *json)
{
    // Called by its OID: a C reference to jsonb_in would have to be bound
    // when the library loads, before the server checks its version by the
    // magic block.
    return OidFunctionCall1(F_JSONB_IN, CStringGetDatum(json));
}
