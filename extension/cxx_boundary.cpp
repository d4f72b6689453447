/*
 * Turns a failure of C++ work into a server error that leaves by longjmp, so none of these
 * functions returns to its caller.
 */
#include "extension/cxx_boundary.h"

#include "extension/postgres_headers.h"

void RaiseOutOfMemory(const char *function)
{
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                    errdetail("%s could not obtain its working memory.", function)));
    pg_unreachable();
}

void RaiseInternalError(const char *function)
{
    ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("internal error in %s", function)));
    pg_unreachable();
}

void RaiseCxxFailure(const char *function, CxxFailure failure, const char *what)
{
    if (failure == CxxFailure::kOutOfMemory)
        RaiseOutOfMemory(function);
    // An exception without text, or kUnknown, for which CallCxx leaves the text empty, gets the
    // message without a trailing colon.
    if (what[0] != '\0')
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("internal error in %s: %s", function, what)));
    RaiseInternalError(function);
}
