#pragma once
// The SNTP request and the part of the reply the clock sync reads.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hk {

constexpr size_t kNtpPacketSize = 48;
constexpr uint16_t kNtpPort = 123;
// Seconds from 1900-01-01 to 1970-01-01.
constexpr uint32_t kNtpEpochShift = 2208988800u;

// 48 bytes, all zero but byte 0 = 0x0B: leap indicator 0, version 1, mode 3 (client).
void BuildNtpRequest(uint8_t out[kNtpPacketSize]);

struct NtpTime {
    int64_t unixSeconds = 0;  // seconds since 1970-01-01 00:00 UTC
    int milliseconds = 0;     // 0-999
};

// Reads the transmit timestamp of a reply. The seconds are taken modulo 2^32 after the epoch
// shift, so a timestamp of the era that starts in 2036 still gives the right date up to 2106.
// False for a reply shorter than 48 bytes, a kiss-o'-death (stratum 0) and a zero transmit
// timestamp: none of these carries a time to set the clock from.
bool ParseNtpReply(const uint8_t* data, size_t len, NtpTime& out);

// Splits a server entry "host", "host:port", "[v6-address]" or "[v6-address]:port"; a bare
// address with several colons is an IPv6 address without port. Port 123 when none is given.
// False for an empty host or a port that is not a number from 1 to 65535.
bool SplitNtpServer(const std::string& entry, std::string& host, uint16_t& port);

}  // namespace hk
