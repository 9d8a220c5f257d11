/*
 * Builds the program's settings from compiled-in defaults, then overrides them from hourkeep.conf,
 * which is read whole and parsed line by line. Only keys the constructor filled in are accepted,
 * so the constructor's table also defines which keys are valid.
 */
#include "common/CAppConfig.h"

#include "common/HkBuildConfig.h"

#include <fstream>
#include <sstream>

namespace hk {

namespace {

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    // A line that is all whitespace trims to empty.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace

CAppConfig::CAppConfig() {
    m_values[kUpdateServer] = HK_DEFAULT_UPDATE_SERVER;
    m_values[kVendorSite] = HK_DEFAULT_VENDOR_SITE;
    m_values[kNtpServers] = HK_DEFAULT_NTP_SERVERS;
    m_values[kFirstRunPassword] = HK_DEFAULT_FIRST_RUN_PASSWORD;
    m_values[kSigningKey] = HK_DEFAULT_SIGNING_KEY;
    m_values[kSysDir] = HK_DEFAULT_SYS_DIR;
}

CAppConfig CAppConfig::LoadFromDir(const std::string& dir, std::string* pError) {
    CAppConfig cfg;
    std::string path = dir;
    // A slash is added unless the folder is empty or already ends in one; an empty folder gives a
    // relative "hourkeep.conf".
    if (!path.empty() && path.back() != '/') path += '/';
    path += "hourkeep.conf";
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file is not an error: the defaults are returned and no message is
    // set.
    if (!in) return cfg;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string err;
    // The message is prefixed with the file path. The valid lines are still applied.
    if (!cfg.ParseText(ss.str(), &err) && pError) *pError = path + ": " + err;
    return cfg;
}

bool CAppConfig::ParseText(const std::string& text, std::string* pError) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        // A line without '=' gets an empty key and is refused like an unknown key.
        const std::string key = eq == std::string::npos ? std::string() : Trim(t.substr(0, eq));
        if (key.empty() || m_values.find(key) == m_values.end()) {
            if (pError && ok) *pError = "line " + std::to_string(lineNo) + ": expected a known \"Key = Value\"";
            ok = false;
            continue;
        }
        // The value is everything after the first '=', trimmed, so "A = b=c" gives "b=c". For a
        // repeated key, the last line wins.
        m_values[key] = Trim(t.substr(eq + 1));
    }
    return ok;
}

const std::string& CAppConfig::Get(const std::string& key) const {
    // A static empty string keeps the returned reference valid for an unknown key.
    static const std::string empty;
    const auto it = m_values.find(key);
    return it == m_values.end() ? empty : it->second;
}

void CAppConfig::Set(const std::string& key, const std::string& value) { m_values[key] = value; }

std::vector<std::string> CAppConfig::NtpServerList() const {
    std::vector<std::string> out;
    std::istringstream in(Get(kNtpServers));
    std::string item;
    // Empty items are dropped, so "a, ,b" gives "a" and "b".
    while (std::getline(in, item, ',')) {
        item = Trim(item);
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

}  // namespace hk
