/*
 * Turns a UNC path into a local one in stages: check the form, split at backslashes, confirm the
 * host, then look the share up in a freshly parsed configuration. The first component is the host,
 * the second the share, and the rest is appended to the share's directory. A failing stage returns
 * at once, and the form checks leave the status untouched. ShareToPath fixes the configuration
 * path, and ShareToPathUsing adds the exception barrier around the actual work.
 */
#include "share/share_searcher.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "share/console_logger.h"
#include "share/smb_parser.h"

using console_logger::LogError;
using console_logger::LogInfo;

namespace {

constexpr const char *kSambaConfigPath = "/etc/samba/smb.conf";
constexpr std::size_t kHostNameBufferSize = 256;
constexpr std::size_t kIpv4TextBufferSize = 16;

bool IsThisHostName(const std::string &host)
{
    char hostName[kHostNameBufferSize] = {};
    // The last byte is withheld from the call and stays zero, so even a cut name is terminated.
    if (gethostname(hostName, sizeof hostName - 1) != 0)
        return false;
    return host == hostName;
}

bool IsInterfaceAddress(const std::string &host)
{
    ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    for (const ifaddrs *entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
        // An interface can be listed without an address, so the null test has to come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        char text[kIpv4TextBufferSize] = {};
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            found = host == text;
    }
    // A match ends the loop through its condition and not by a return, so the list is released on
    // this one path.
    freeifaddrs(interfaces);
    return found;
}

// A further component, cut again at forward slashes, that holds ".." would
// lead the resolved path out of the share's directory.
bool ClimbsOutOfShare(const std::vector<std::string> &components)
{
    // The minimum keeps the start inside a list of fewer than two components. Segments are
    // compared whole: "a/../b" is caught, a name such as "..a" is not.
    return std::any_of(components.begin() + std::min<std::size_t>(2, components.size()), components.end(),
                       [](const std::string &component) {
                           const std::vector<std::string> segments = Split(component, "/");
                           return std::find(segments.begin(), segments.end(), "..") != segments.end();
                       });
}

}  // namespace

std::vector<std::string> Split(const std::string &text, const std::string &separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t found = text.find(separator, start); found != std::string::npos;
         found = text.find(separator, start)) {
        // Adjacent separators have nothing between them: "a//b" cut at "/" gives "a" and "b".
        if (found > start)
            pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    return pieces;
}

bool isLocalHost(const std::string &host)
{
    if (host == "localhost" || host == "127.0.0.1")
        return true;
    return IsThisHostName(host) || IsInterfaceAddress(host);
}

const char *UncToLocalPath(std::string uncPath, int *status, const std::string &configPath)
{
    if (uncPath.find("\\\\") != 0) {
        LogError("Invalid UNC path: %s", uncPath.c_str());
        return nullptr;
    }
    const std::vector<std::string> components = Split(uncPath.substr(2), "\\");
    if (ClimbsOutOfShare(components)) {
        LogError("Invalid UNC path: %s", uncPath.c_str());
        return nullptr;
    }
    LogInfo("uncParts.Cout: %zu", components.size());
    if (components.size() < 2)
        return nullptr;

    const std::string &host = components[0];
    LogInfo("HostName: %s", host.c_str());
    if (!isLocalHost(host)) {
        LogError("Host %s is not this machine", host.c_str());
        *status = 3;
        return nullptr;
    }

    const std::string &shareName = components[1];
    smb::SmbConfParser parser(configPath);
    if (!parser.parse()) {
        *status = 1;
        return "Error parsing smb.conf";
    }
    const std::optional<smb::SharedFolder> share = parser.getShare(shareName);
    if (!share) {
        *status = 2;
        LogError("Share not found: %s", shareName.c_str());
        return nullptr;
    }

    std::string localPath = share->path;
    LogInfo("Found share: %s with path: %s", share->name.c_str(), share->path.c_str());
    // With a share path of "/srv/data", \\localhost\docs\a\b gives "/srv/data/a/b". A share
    // without a path gives an empty string; appending to it would produce a path from the root,
    // "/a/b".
    if (!localPath.empty()) {
        for (std::size_t index = 2; index < components.size(); ++index)
            localPath += "/" + components[index];
    }
    *status = 0;
    return strdup(localPath.c_str());
}

const char *ShareToPathUsing(const char *uncPath, int *status, const char *configPath) noexcept
{
    if (uncPath == nullptr || *uncPath == '\0')
        return nullptr;
    // The strings are built inside the lambda, so a failed allocation there is caught as well and
    // does not end the process at the noexcept boundary.
    return ResolveCatchingExceptions(status, [&] { return UncToLocalPath(std::string(uncPath), status, configPath); });
}

extern "C" const char *ShareToPath(const char *uncPath, int *status)
{
    return ShareToPathUsing(uncPath, status, kSambaConfigPath);
}
