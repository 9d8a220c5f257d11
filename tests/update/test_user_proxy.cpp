// Proxy selection: the static text rules, the Linux proxy environment, the bypass list and the
// automatic-resolution branches.

#include "update/UserProxy.h"

#include <gtest/gtest.h>

#include <map>

namespace hk {
namespace {

// Every case starts from a stale output, so a result of kProxyNone must also reset the text to
// empty. An http= entry wins over socks= whatever their order, socks= is used only when no http=
// entry exists, and text naming neither passes through whole.
TEST(UserProxy, StaticProxyTextTable) {
    struct Case {
        const char* text;
        int kind;
        const char* proxy;
    } cases[] = {
        {"", kProxyNone, ""},
        {"proxy.lan:8080", kProxyHttp, "proxy.lan:8080"},                               // plain: unchanged
        {"http=h1:80;https=h2:443", kProxyHttp, "h1:80"},                              // http= entry alone
        {"https=h2:443;http=h1:80", kProxyHttp, "h1:80"},
        {"http=h1:80", kProxyHttp, "h1:80"},                                           // up to the end
        {"socks=s1:1080", kProxySocks, "s1:1080"},
        {"ftp=f:21;socks=s1:1080;https=h2:443", kProxySocks, "s1:1080"},
        {"http=h1:80;socks=s1:1080", kProxyHttp, "h1:80"},                             // http wins
        {"ftp=f:21", kProxyHttp, "ftp=f:21"},                                          // other schemes: whole text
        {"ftp=f:21;https=h2:443", kProxyHttp, "ftp=f:21;https=h2:443"},
    };
    for (const auto& c : cases) {
        std::string proxy = "stale";
        EXPECT_EQ(ParseStaticProxyText(c.text, &proxy), c.kind) << c.text;
        EXPECT_EQ(proxy, c.proxy) << c.text;
    }
    std::string proxy;
    // Text longer than the limit is cut rather than rejected: 300 bytes in, 255 bytes out.
    ParseStaticProxyText(std::string(300, 'p'), &proxy);
    EXPECT_EQ(proxy.size(), 255u);
}

// Builds a ProxySource whose environment lookup reads a map instead of the process environment and
// returns null for names not in it, so each case sees only its own variables. The lambda holds its
// own copy of the map, so the returned c_str pointers stay valid while that copy lives.
ProxySource FromEnv(std::map<std::string, std::string> env) {
    return EnvironmentProxySource([env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// Only lower-case http_proxy is read, with its scheme and trailing slash stripped. all_proxy is
// read in either case and beats nothing set by http_proxy. A socks scheme keeps the whole URL and
// gives kProxySocks. An https_proxy alone comes back as "https=q:1". no_proxy matches whole domain
// labels: "example.com", ".example.com" and "*" bypass update.example.com, but "ample.com" does
// not.
TEST(UserProxy, SessionEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        int kind;
        const char* proxy;
    } cases[] = {
        {{}, kProxyNone, ""},
        {{{"http_proxy", "http://p.lan:3128/"}}, kProxyHttp, "p.lan:3128"},
        {{{"http_proxy", "p.lan:3128"}, {"https_proxy", "http://q:1"}}, kProxyHttp, "p.lan:3128"},
        {{{"HTTP_PROXY", "http://p.lan:3128"}}, kProxyNone, ""},  // upper case is not trusted
        {{{"all_proxy", "socks5h://s.lan:1080"}}, kProxySocks, "socks5h://s.lan:1080"},
        {{{"ALL_PROXY", "socks4://s.lan:1080"}}, kProxySocks, "socks4://s.lan:1080"},
        {{{"all_proxy", "http://a.lan:8080"}}, kProxyHttp, "a.lan:8080"},
        {{{"http_proxy", "http://p:1"}, {"all_proxy", "socks5://s:2"}}, kProxyHttp, "p:1"},
        {{{"https_proxy", "http://q:1"}}, kProxyHttp, "https=q:1"},  // only other schemes
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "example.com"}}, kProxyNone, ""},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "other.org,.example.com"}}, kProxyNone, ""},
        {{{"http_proxy", "http://p:1"}, {"NO_PROXY", "*"}}, kProxyNone, ""},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "ample.com"}}, kProxyHttp, "p:1"},  // whole labels only
    };
    for (const auto& c : cases) {
        std::string proxy;
        // The URL carries a port, path and query, yet the port-less no_proxy entries still match
        // it.
        const int kind = QueryUserProxy("http://update.example.com:8080/device/version?x=1", &proxy, FromEnv(c.env));
        EXPECT_EQ(kind, c.kind) << c.proxy;
        // For kProxyNone cases the proxy text is not part of the rules, so it is not checked.
        if (kind != kProxyNone) {
            EXPECT_EQ(proxy, c.proxy);
        }
    }
}

// Each source copies a fixed configuration, reports readOk, and answers every resolution with a
// fixed result, ignoring both arguments.
TEST(UserProxy, AutomaticResolutionBranches) {
    auto source = [](UserProxyConfig cfg, bool readOk, AutoProxyResult r) {
        ProxySource s;
        s.readConfig = [cfg, readOk](UserProxyConfig* p) {
            *p = cfg;
            return readOk;
        };
        s.resolve = [r](const std::string&, const std::string&) { return r; };
        return s;
    };
    // Both configurations also carry the static text "static:1", so each check shows whether the
    // answer came from resolution or from that text.
    UserProxyConfig script;
    script.autoConfigUrl = "http://wpad/proxy.pac";
    script.proxy = "static:1";
    UserProxyConfig detect;
    detect.bAutoDetect = true;
    detect.proxy = "static:1";
    std::string proxy;
    // Resolution answering "no proxy" leaves the request direct, even with a static proxy set.
    EXPECT_EQ(QueryUserProxy("http://h/", &proxy, source(script, true, {AutoProxyResult::Direct, ""})), kProxyNone);
    EXPECT_EQ(QueryUserProxy("http://h/", &proxy, source(detect, true, {AutoProxyResult::Proxy, "auto:8"})), kProxyHttp);
    EXPECT_EQ(proxy, "auto:8");
    // A failed resolution falls back to the static text; an unreadable configuration has none.
    EXPECT_EQ(QueryUserProxy("http://h/", &proxy, source(script, true, {AutoProxyResult::Failed, ""})), kProxyHttp);
    EXPECT_EQ(proxy, "static:1");
    // With the read reported as failed, a failed resolution gives no proxy, even though "static:1"
    // was still copied into the configuration.
    EXPECT_EQ(QueryUserProxy("http://h/", &proxy, source(script, false, {AutoProxyResult::Failed, ""})), kProxyNone);
    // A resolved proxy is still taken when the read reports failure.
    EXPECT_EQ(QueryUserProxy("http://h/", &proxy, source(script, false, {AutoProxyResult::Proxy, "auto:8"})), kProxyHttp);
}

}  // namespace
}  // namespace hk
