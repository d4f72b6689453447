// Resolution of a UNC path that names a share of this machine to the local
// directory behind it, from the Samba configuration file.
#pragma once

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

// Pieces of `text` between occurrences of `separator` (not empty); empty
// pieces are dropped.
std::vector<std::string> Split(const std::string &text, const std::string &separator);

// True when `host` is "localhost", "127.0.0.1", this machine's host name or
// the text of one of its IPv4 interface addresses, compared exactly.
bool isLocalHost(const std::string &host);

// Resolves `uncPath` against the shares of the configuration file at
// `configPath`. Status and result as ShareToPath; exceptions pass through.
const char *UncToLocalPath(std::string uncPath, int *status, const std::string &configPath);

// ShareToPath against the configuration file at `configPath`.
const char *ShareToPathUsing(const char *uncPath, int *status, const char *configPath) noexcept;

// Turns an exception escaping `resolve` into status -1 and a result text: a
// heap copy of the message for a standard exception, else a static text.
template <typename Resolve>
const char *ResolveCatchingExceptions(int *status, Resolve &&resolve) noexcept
{
    try {
        return resolve();
    } catch (const std::exception &error) {
        *status = -1;
        return strdup(error.what());
    } catch (...) {
        *status = -1;
        return "Unknown C++ exception";
    }
}

extern "C" {

// The local path behind the UNC path `uncPath`, read from
// "/etc/samba/smb.conf". Status and who releases the result:
//   0  resolved: heap copy, caller frees (NULL if the copy failed)
//   1  configuration not opened: static "Error parsing smb.conf"
//   2  share not defined: NULL
//   3  host not this machine: NULL
//  -1  exception: heap copy of its message, caller frees; or the static
//      "Unknown C++ exception"
// NULL or empty input, a malformed UNC path or one that climbs out of the
// share with "..": NULL, status left as the caller set it.
const char *ShareToPath(const char *uncPath, int *status);

}  // extern "C"
