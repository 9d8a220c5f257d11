/*
 * Stores and checks passwords as text of the form that CPasswordHash.h describes. Hash clamps the
 * cost to libsodium's minimums and draws a random salt. It then writes the cost, the hex salt and
 * the hex Argon2id digest behind the marker. Verify parses that form back with strict checks and
 * bounds on each part. It then recomputes the digest with the stored cost and salt and compares it
 * in constant time. Every entry point first initialises libsodium once per process.
 */
#include "store/CPasswordHash.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace hk {

namespace {

constexpr size_t kSaltBytes = crypto_pwhash_SALTBYTES;  // 16
constexpr size_t kDigestBytes = 32;
// Bounds for the cost read back from a stored form, so a damaged file cannot ask for absurd work.
constexpr unsigned long long kMaxOps = 64;
constexpr size_t kMaxMemKiB = 4u * 1024u * 1024u;  // 4 GiB

void InitSodiumOnce() {
    // std::call_once runs sodium_init at most once, even when several threads hash at the same
    // time.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) {
            // Without a random source no password can be stored safely.
            std::fprintf(stderr, "hourkeep: libsodium could not be initialised\n");
            std::abort();
        }
    });
}

std::string ToHex(const unsigned char* bytes, size_t n) {
    // sodium_bin2hex needs room for the terminating zero: n*2+1 bytes. The resize then drops it.
    // Example: 16 salt bytes give 32 hex characters.
    std::string hex(n * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, n);
    hex.resize(n * 2);
    return hex;
}

bool FromHex(const std::string& hex, unsigned char* out, size_t n) {
    // Exact length only. sodium_hex2bin is given no characters to ignore, and the whole text must
    // be consumed to give exactly n bytes, so stray text anywhere fails.
    if (hex.size() != n * 2) return false;
    size_t len = 0;
    const char* end = nullptr;
    return sodium_hex2bin(out, n, hex.data(), hex.size(), nullptr, &len, &end) == 0 && len == n &&
           end == hex.data() + hex.size();
}

bool Digest(const std::string& password, const unsigned char* salt, unsigned long long ops, size_t mem,
            unsigned char* out) {
    return crypto_pwhash(out, kDigestBytes, password.data(), password.size(), salt, ops, mem,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

bool ParseUnsigned(const std::string& text, unsigned long long& value) {
    // At most 19 digits, so the value stays below 10^19. That is under 2^64, so the loop cannot
    // overflow.
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return true;
}

}  // namespace

std::string CPasswordHash::Hash(const std::string& password, unsigned long long opsLimit, size_t memLimit) {
    InitSodiumOnce();
    if (opsLimit < crypto_pwhash_OPSLIMIT_MIN) opsLimit = crypto_pwhash_OPSLIMIT_MIN;
    if (memLimit < crypto_pwhash_MEMLIMIT_MIN) memLimit = crypto_pwhash_MEMLIMIT_MIN;
    // The cost is stored in KiB, so memory is rounded down to whole KiB. The digest is computed
    // with memKiB*1024 so that Verify can rebuild the same value. Example: 65537000 bytes gives
    // memKiB 64000 and a digest over 65536000 bytes.
    const size_t memKiB = memLimit / 1024;
    unsigned char salt[kSaltBytes];
    randombytes_buf(salt, sizeof salt);
    unsigned char digest[kDigestBytes];
    if (!Digest(password, salt, opsLimit, memKiB * 1024, digest)) return {};
    std::string form = kMarker;
    form += "o=" + std::to_string(opsLimit) + ",m=" + std::to_string(memKiB) + "$";
    form += ToHex(salt, sizeof salt) + "$" + ToHex(digest, sizeof digest);
    // The salt is kept in the stored form, but the digest buffer is wiped once it has been written
    // out as hex.
    sodium_memzero(digest, sizeof digest);
    return form;
}

bool CPasswordHash::IsHashed(const std::string& stored) { return stored.rfind(kMarker, 0) == 0; }

bool CPasswordHash::Verify(const std::string& stored, const std::string& typed) {
    if (!IsHashed(stored)) return false;
    InitSodiumOnce();
    // o=<ops>,m=<KiB>$<salt>$<digest>
    const std::string rest = stored.substr(std::string(kMarker).size());
    const size_t d1 = rest.find('$');
    const size_t d2 = d1 == std::string::npos ? d1 : rest.find('$', d1 + 1);
    if (d2 == std::string::npos) return false;
    const std::string params = rest.substr(0, d1);
    const size_t comma = params.find(',');
    if (comma == std::string::npos || params.compare(0, 2, "o=") != 0 || params.compare(comma + 1, 2, "m=") != 0)
        return false;
    unsigned long long ops = 0, memKiB = 0;
    if (!ParseUnsigned(params.substr(2, comma - 2), ops) || !ParseUnsigned(params.substr(comma + 3), memKiB))
        return false;
    // A cost below libsodium's minimum or above the file-level bounds is treated as a malformed
    // form, not as a wrong password.
    if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMaxOps || memKiB * 1024 < crypto_pwhash_MEMLIMIT_MIN ||
        memKiB > kMaxMemKiB)
        return false;
    unsigned char salt[kSaltBytes];
    unsigned char expected[kDigestBytes];
    if (!FromHex(rest.substr(d1 + 1, d2 - d1 - 1), salt, sizeof salt) ||
        !FromHex(rest.substr(d2 + 1), expected, sizeof expected))
        return false;
    unsigned char actual[kDigestBytes];
    if (!Digest(typed, salt, ops, static_cast<size_t>(memKiB) * 1024, actual)) return false;
    // sodium_memcmp takes the same time wherever the bytes differ.
    const bool equal = sodium_memcmp(actual, expected, kDigestBytes) == 0;
    sodium_memzero(actual, sizeof actual);
    return equal;
}

bool CPasswordHash::EqualsClear(const std::string& stored, const std::string& typed) {
    InitSodiumOnce();
    if (stored.size() != typed.size()) return false;
    // Two empty texts are equal without calling the compare.
    if (stored.empty()) return true;
    return sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0;
}

}  // namespace hk
