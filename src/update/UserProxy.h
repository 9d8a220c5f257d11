#pragma once
// Which proxy the update's transfers use. The configuration comes from a ProxySource; on Linux
// that is the session's proxy environment (http_proxy, https_proxy, all_proxy, no_proxy), and
// there is no automatic proxy configuration.

#include <functional>
#include <string>

namespace hk {

// The value doubles as libcurl's proxy type after mapping (see ProxyKindToCurl).
enum ProxyKind : int { kProxyNone = 0, kProxyHttp = 1, kProxySocks = 4 };

// The user's proxy settings as a platform reports them.
struct UserProxyConfig {
    bool bAutoDetect = false;
    std::string autoConfigUrl;  // automatic configuration script, empty when none
    std::string proxy;          // static proxy text: "host:port" or "scheme=host:port;..."
    std::string bypass;         // hosts that go direct, comma or semicolon separated
};

struct AutoProxyResult {
    enum Kind { Failed, Direct, Proxy } kind = Failed;
    std::string proxy;
};

struct ProxySource {
    // Reads the configuration; false when it cannot be read.
    std::function<bool(UserProxyConfig*)> readConfig;
    // Automatic resolution for one address with a script (empty: auto-detection). May be empty,
    // which counts as a failed resolution.
    std::function<AutoProxyResult(const std::string& url, const std::string& script)> resolve;
};

using EnvLookup = std::function<const char*(const char* name)>;

// The proxy environment as a configuration: http_proxy becomes "http=", https_proxy "https=",
// all_proxy with a socks scheme "socks=" (keeping its scheme so socks5 stays socks5), any other
// all_proxy stands for http when http_proxy is unset; no_proxy becomes the bypass list.
UserProxyConfig ProxyConfigFromEnvironment(const EnvLookup& getenvFn);

// A source over the given environment lookup; the default reads this process's environment.
ProxySource EnvironmentProxySource(EnvLookup getenvFn = nullptr);

// The static rule: no text is kind 0; a text without "=" is kind 1 unchanged; a per-scheme list
// takes the "http=" entry (kind 1), else the "socks=" entry (kind 4), else the whole text (kind 1).
int ParseStaticProxyText(const std::string& text, std::string* pProxy);

// True when the host of url is named by the bypass list ("*" names every host).
bool HostBypassesProxy(const std::string& url, const std::string& bypass);

// Proxy for one address. *pProxy (at most 255 bytes) is valid for kinds 1 and 4 only.
int QueryUserProxy(const std::string& url, std::string* pProxy, const ProxySource& source);

// libcurl's proxy type for a kind: 1 -> HTTP/1.0 proxy, 4 -> SOCKS4.
long ProxyKindToCurl(int kind);

}  // namespace hk
