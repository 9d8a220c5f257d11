/*
 * Builds the SNTP client request, reads the transmit timestamp of a reply as Unix seconds and
 * milliseconds, and splits a configured server entry into host and port; the clock sync splits the
 * entry, builds the request and parses the answer.
 */
#include "timesync/NtpPacket.h"

#include <cstring>

namespace hk {

namespace {

// Big-endian read, the byte order of NTP fields: bytes 01 02 03 04 give 0x01020304.
uint32_t ReadBe32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// At most five digits, so the value stays below 100000 and cannot overflow before the range check;
// "0" and "65536" are refused, "8123" gives 8123.
bool ParsePort(const std::string& text, uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

void BuildNtpRequest(uint8_t out[kNtpPacketSize]) {
    std::memset(out, 0, kNtpPacketSize);
    out[0] = 0x0B;
}

bool ParseNtpReply(const uint8_t* data, size_t len, NtpTime& out) {
    if (!data || len < kNtpPacketSize) return false;
    if (data[1] == 0) return false;  // stratum 0: kiss-o'-death, no time in it
    const uint32_t secs = ReadBe32(data + 40);
    const uint32_t frac = ReadBe32(data + 44);
    if (secs == 0 && frac == 0) return false;
    // The unsigned subtraction wraps past 2036: secs 100 gives 100 - 2208988800 + 2^32 =
    // 2085978596.
    out.unixSeconds = static_cast<int64_t>(static_cast<uint32_t>(secs - kNtpEpochShift));
    // The fraction counts units of 2^-32 s: 0x80000000 gives (2^31 * 1000) >> 32 = 500 ms, and the
    // result always stays below 1000.
    out.milliseconds = static_cast<int>((uint64_t{frac} * 1000u) >> 32);
    return true;
}

bool SplitNtpServer(const std::string& entry, std::string& host, uint16_t& port) {
    port = kNtpPort;
    if (!entry.empty() && entry.front() == '[') {
        const auto close = entry.find(']');
        if (close == std::string::npos) return false;
        host = entry.substr(1, close - 1);
        const std::string rest = entry.substr(close + 1);
        // After ']' only ':' and a valid port may follow, so "[::1]x" and "[::1]:" are refused.
        if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), port))) return false;
        return !host.empty();
    }
    const auto colon = entry.find(':');
    // Exactly one colon means host and port ("pool:124" gives port 124, "pool:" fails); "fe80::1"
    // has several colons and is kept whole as host, port 123.
    if (colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos) {
        host = entry.substr(0, colon);
        if (!ParsePort(entry.substr(colon + 1), port)) return false;
    } else {
        host = entry;
    }
    return !host.empty();
}

}  // namespace hk
