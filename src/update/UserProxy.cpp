/*
 * Decides which proxy, if any, a request uses. A ProxySource supplies the user's settings through
 * readConfig and may also supply an automatic resolver. QueryUserProxy tries automatic resolution
 * first when the settings ask for it or cannot be read, then checks the bypass list, then reads
 * the static proxy text. The environment source turns the usual proxy variables into the same
 * "key=value;..." text that the static parser reads.
 */
#include "update/UserProxy.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hk {

namespace {

constexpr size_t kMaxProxyText = 255;
constexpr size_t kMaxLookupUrl = 255;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Env(const EnvLookup& fn, const char* lower, const char* upper) {
    const char* v = fn(lower);
    // The upper-case name is tried only when the lower-case one is unset or empty; when no
    // upper-case name is given, only the lower-case one counts.
    if ((!v || !*v) && upper) v = fn(upper);
    return v ? Trim(v) : std::string();
}

// "scheme://host:port/" -> scheme and "host:port"
void SplitProxyUrl(const std::string& value, std::string* pScheme, std::string* pHostPort) {
    std::string rest = value;
    pScheme->clear();
    const auto sep = rest.find("://");
    if (sep != std::string::npos) {
        *pScheme = Lower(rest.substr(0, sep));
        rest = rest.substr(sep + 3);
    }
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    *pHostPort = rest;
}

std::string Cut(const std::string& s) { return s.size() > kMaxProxyText ? s.substr(0, kMaxProxyText) : s; }

// Host part of an address: after "scheme://" and any "user@", before port, path or query.
std::string HostOf(const std::string& url) {
    std::string rest = url;
    const auto sep = rest.find("://");
    if (sep != std::string::npos) rest = rest.substr(sep + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = rest.rfind('@');
    if (at != std::string::npos) rest = rest.substr(at + 1);
    // A bracketed IPv6 literal such as "[::1]:8080" yields "::1"; otherwise the port after ':' is
    // dropped.
    if (!rest.empty() && rest[0] == '[') return Lower(rest.substr(1, rest.find(']') - 1));
    return Lower(rest.substr(0, rest.find(':')));
}

}  // namespace

UserProxyConfig ProxyConfigFromEnvironment(const EnvLookup& getenvFn) {
    UserProxyConfig cfg;
    std::string scheme, hostPort;
    std::vector<std::string> entries;
    // Only the lower-case http_proxy counts, as in libcurl (the upper-case one can be set by a
    // web request's "Proxy:" header in CGI environments).
    const std::string http = Env(getenvFn, "http_proxy", nullptr);
    if (!http.empty()) {
        SplitProxyUrl(http, &scheme, &hostPort);
        entries.push_back("http=" + hostPort);
    }
    const std::string https = Env(getenvFn, "https_proxy", "HTTPS_PROXY");
    if (!https.empty()) {
        SplitProxyUrl(https, &scheme, &hostPort);
        entries.push_back("https=" + hostPort);
    }
    const std::string all = Env(getenvFn, "all_proxy", "ALL_PROXY");
    if (!all.empty()) {
        SplitProxyUrl(all, &scheme, &hostPort);
        // A socks scheme keeps the whole value, scheme included, under "socks="; any other scheme
        // becomes the HTTP proxy only when http_proxy was unset.
        if (scheme.rfind("socks", 0) == 0)
            entries.push_back("socks=" + all);
        else if (http.empty())
            entries.push_back("http=" + hostPort);
    }
    for (size_t i = 0; i < entries.size(); ++i) cfg.proxy += (i ? ";" : "") + entries[i];
    cfg.bypass = Env(getenvFn, "no_proxy", "NO_PROXY");
    return cfg;
}

ProxySource EnvironmentProxySource(EnvLookup getenvFn) {
    // The default lookup reads the process environment each time readConfig runs, not once here.
    if (!getenvFn) getenvFn = [](const char* name) -> const char* { return std::getenv(name); };
    ProxySource src;
    src.readConfig = [getenvFn](UserProxyConfig* pCfg) {
        *pCfg = ProxyConfigFromEnvironment(getenvFn);
        return true;
    };
    return src;
}

int ParseStaticProxyText(const std::string& text, std::string* pProxy) {
    pProxy->clear();
    if (text.empty()) return kProxyNone;
    *pProxy = Cut(text);
    // Text without '=' is one proxy for every scheme, e.g. "p:3128" returns HTTP with that text.
    if (pProxy->find('=') == std::string::npos) return kProxyHttp;
    auto entry = [&](const char* key) -> std::string {
        const auto at = pProxy->find(key);
        const auto b = at + std::strlen(key);
        return pProxy->substr(b, pProxy->find(';', b) - b);
    };
    // An http= entry wins over socks= wherever it stands, e.g. "socks=s:1080;http=h:80" returns
    // HTTP with "h:80".
    if (pProxy->find("http=") != std::string::npos) {
        *pProxy = entry("http=");
        return kProxyHttp;
    }
    if (pProxy->find("socks=") != std::string::npos) {
        *pProxy = entry("socks=");
        return kProxySocks;
    }
    return kProxyHttp;
}

bool HostBypassesProxy(const std::string& url, const std::string& bypass) {
    const std::string host = HostOf(url);
    if (host.empty()) return false;
    std::string list = bypass;
    std::replace(list.begin(), list.end(), ';', ',');
    size_t pos = 0;
    while (pos <= list.size()) {
        const auto end = std::min(list.find(',', pos), list.size());
        std::string e = Lower(Trim(list.substr(pos, end - pos)));
        pos = end + 1;
        if (e == "*") return true;
        // "*.lan" and ".lan" both become "lan", which matches "lan" itself and any host ending in
        // ".lan", but not "xlan".
        if (e.rfind("*.", 0) == 0) e = e.substr(1);
        if (!e.empty() && e[0] == '.') e = e.substr(1);
        // Empty entries from doubled or trailing separators are skipped.
        if (e.empty()) continue;
        if (host == e) return true;
        if (host.size() > e.size() && host.compare(host.size() - e.size(), e.size(), e) == 0 &&
            host[host.size() - e.size() - 1] == '.')
            return true;
    }
    return false;
}

int QueryUserProxy(const std::string& url, std::string* pProxy, const ProxySource& source) {
    pProxy->clear();
    // Only the first 255 characters of the address reach the resolver and the bypass check.
    const std::string address = url.size() > kMaxLookupUrl ? url.substr(0, kMaxLookupUrl) : url;
    UserProxyConfig cfg;
    const bool bRead = source.readConfig && source.readConfig(&cfg);

    // Automatic resolution: with the script when one is set, else by auto-detection when that is
    // on or the configuration could not be read.
    const bool bAuto = !bRead || !cfg.autoConfigUrl.empty() || cfg.bAutoDetect;
    if (bAuto) {
        AutoProxyResult r;
        if (source.resolve) r = source.resolve(address, bRead ? cfg.autoConfigUrl : std::string());
        if (r.kind == AutoProxyResult::Direct) return kProxyNone;
        if (r.kind == AutoProxyResult::Proxy && !r.proxy.empty()) {
            *pProxy = Cut(r.proxy);
            return kProxyHttp;
        }
        // A proxy answer with no text means a direct connection; any other result falls through to
        // the bypass list and the static text.
        if (r.kind == AutoProxyResult::Proxy) return kProxyNone;
    }
    if (!bRead) return kProxyNone;
    if (!cfg.bypass.empty() && HostBypassesProxy(address, cfg.bypass)) return kProxyNone;
    return ParseStaticProxyText(cfg.proxy, pProxy);
}

long ProxyKindToCurl(int kind) {
    // Every kind other than socks maps to HTTP/1.0, kProxyNone included; it is ApplyProxy's empty
    // proxy text that keeps a none from using a proxy.
    return kind == kProxySocks ? static_cast<long>(CURLPROXY_SOCKS4) : static_cast<long>(CURLPROXY_HTTP_1_0);
}

}  // namespace hk
