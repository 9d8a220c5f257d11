#pragma once
// One plain HTTP GET with libcurl's easy interface, used by the version check and the file list.

#include "update/UserProxy.h"

#include <string>
#include <utility>
#include <vector>

namespace hk {

// Percent-encodes every byte outside RFC 3986's unreserved set.
std::string PercentEncode(const std::string& value);

// "k1=v1&k2=v2" with every value percent-encoded.
std::string BuildQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

// Options of a request beyond the address; the defaults are the program's own.
struct HttpGetOptions {
    ProxySource proxy = EnvironmentProxySource();
    long nTimeoutSec = 10;  // whole transfer
};

// GETs url (with "?query" when pQuery is given) on the caller's easy handle and returns 0 when the
// transfer completed (whatever the HTTP status), a libcurl result code, or 1003 when memory for
// the address ran out. *pStatus is always written (0 when no response arrived). The reply body is
// appended to *pReply when given. The handle is always cleaned up, and curl_global_cleanup is
// called to match the caller's curl_global_init.
int CurlHttpGet(const std::string& url, const std::string* pQuery, long* pStatus, std::string* pReply,
                void* pCurl, const HttpGetOptions& options = HttpGetOptions());

// Sets the proxy of an easy handle from QueryUserProxy. A direct connection is made explicit, so
// libcurl does not read the process environment on its own.
void ApplyProxy(void* pCurl, const std::string& url, const ProxySource& source);

}  // namespace hk
