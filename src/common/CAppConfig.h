#pragma once
// Build settings of the program: compiled-in defaults that an optional "hourkeep.conf" beside the
// executable can override, one "Key = Value" line each ('#' starts a comment line).

#include <map>
#include <string>
#include <vector>

namespace hk {

class CAppConfig {
public:
    // Keys known to the program.
    static constexpr const char* kUpdateServer = "UpdateServer";         // base address, no trailing slash
    static constexpr const char* kVendorSite = "VendorSite";             // base address, no trailing slash
    static constexpr const char* kNtpServers = "NtpServers";             // comma list, host or host:port
    static constexpr const char* kFirstRunPassword = "FirstRunPassword";
    static constexpr const char* kSigningKey = "SigningKey";             // Ed25519 public key, hex
    static constexpr const char* kSysDir = "SysDir";                     // target of "sys" update files

    // Only the compiled-in defaults.
    CAppConfig();

    // Defaults, then the overrides of <dir>/hourkeep.conf when that file exists. A line that is not
    // "Key = Value" or names an unknown key is reported in *pError (if given) and ignored.
    static CAppConfig LoadFromDir(const std::string& dir, std::string* pError = nullptr);

    // Applies "Key = Value" lines; returns false (with a message) when a line is malformed.
    bool ParseText(const std::string& text, std::string* pError = nullptr);

    const std::string& Get(const std::string& key) const;  // empty text for an unknown key
    void Set(const std::string& key, const std::string& value);

    std::vector<std::string> NtpServerList() const;        // NtpServers split at commas, trimmed

private:
    std::map<std::string, std::string> m_values;
};

}  // namespace hk
