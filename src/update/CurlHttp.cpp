/*
 * Builds request addresses and performs one blocking GET on an easy handle the caller made. The
 * query is percent-encoded pairs, the proxy comes from QueryUserProxy for the full address, and
 * the body is either collected into a string or thrown away.
 */
#include "update/CurlHttp.h"

#include "update/UpdateTypes.h"

#include <curl/curl.h>

#include <new>

namespace hk {

namespace {

size_t AppendToString(char* p, size_t size, size_t n, void* pUser) {
    try {
        static_cast<std::string*>(pUser)->append(p, size * n);
    } catch (const std::bad_alloc&) {
        // A write callback stops libcurl by returning fewer bytes than it was offered, so running
        // out of memory ends as a libcurl error rather than an exception.
        return 0;  // libcurl ends the transfer with a write error
    }
    return size * n;
}

// Without a reply string the body is dropped (libcurl would print it to standard output).
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

}  // namespace

std::string PercentEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble comes first, then the low one: a space (0x20) becomes "%20" and '/'
            // becomes "%2F".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string BuildQuery(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string q;
    for (const auto& [k, v] : pairs) {
        if (!q.empty()) q += '&';
        // Keys are used as they are and only values are encoded, e.g. {"currentVersion", "1.2 b"}
        // gives "currentVersion=1.2%20b".
        q += k + '=' + PercentEncode(v);
    }
    return q;
}

void ApplyProxy(void* pCurl, const std::string& url, const ProxySource& source) {
    CURL* curl = static_cast<CURL*>(pCurl);
    std::string proxy;
    const int kind = QueryUserProxy(url, &proxy, source);
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, ProxyKindToCurl(kind));
    // An empty CURLOPT_PROXY string turns proxy use off in libcurl, including any proxy it would
    // otherwise take from environment variables.
    curl_easy_setopt(curl, CURLOPT_PROXY, kind == kProxyNone ? "" : proxy.c_str());
}

int CurlHttpGet(const std::string& url, const std::string* pQuery, long* pStatus, std::string* pReply,
                void* pCurl, const HttpGetOptions& options) {
    CURL* curl = static_cast<CURL*>(pCurl);
    *pStatus = 0;
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUpdateUserAgent);
    std::string address;
    try {
        address = pQuery ? url + "?" + *pQuery : url;
    } catch (const std::bad_alloc&) {
        curl_easy_cleanup(curl);
        curl_global_cleanup();
        return kErrNoMemory;
    }
    ApplyProxy(curl, address, options.proxy);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.nTimeoutSec);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // several threads use libcurl
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (pReply) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToString);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, pReply);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    }
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Read even when the transfer failed; libcurl reports 0 when no response code was received.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    *pStatus = status;
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    return static_cast<int>(rc);
}

}  // namespace hk
