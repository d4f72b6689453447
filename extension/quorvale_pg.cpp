// The module frame: the magic block the server checks at load time, and the
// SQL functions that need nothing beyond it.
//
// Every function the server calls follows the version-1 convention, and none
// lets a C++ exception out or keeps an object with a destructor alive across
// a call that may raise a server error (which leaves by longjmp).
#include "extension/postgres_headers.h"

extern "C" {

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(hello);
Datum hello(PG_FUNCTION_ARGS)
{
    (void)fcinfo;
    PG_RETURN_TEXT_P(cstring_to_text("Hello from C extension!"));
}

// Kept as an SQL entry point that answers NULL: nothing in SQL leads to the
// share resolution inside the library.
PG_FUNCTION_INFO_V1(unc_to_local_path);
Datum unc_to_local_path(PG_FUNCTION_ARGS)
{
    PG_RETURN_NULL();
}

}  // extern "C"
