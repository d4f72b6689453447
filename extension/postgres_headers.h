// The server's C headers, included with C linkage. Only extension/ includes
// this file.
#pragma once

extern "C" {
#include "postgres.h"

#include "fmgr.h"
#include "miscadmin.h"
#include "utils/builtins.h"
#include "varatt.h"
}
