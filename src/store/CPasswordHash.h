#pragma once
// The stored password form: "$hk-argon2id$o=<ops>,m=<KiB>$<salt hex>$<digest hex>", an Argon2id
// digest (libsodium) over a random 16-byte salt and the password. A stored value without the
// marker is a clear password written by an older version.

#include <cstddef>
#include <string>

namespace hk {

class CPasswordHash {
public:
    static constexpr const char* kMarker = "$hk-argon2id$";

    // The stored form of a password with a new random salt; empty if hashing failed (out of memory).
    static std::string Hash(const std::string& password, unsigned long long opsLimit, size_t memLimit);
    // True when the stored value carries the marker.
    static bool IsHashed(const std::string& stored);
    // Checks a typed password against a hashed stored form, in constant time; false for a
    // malformed form.
    static bool Verify(const std::string& stored, const std::string& typed);
    // Compares a clear stored password with a typed one, byte for byte, in constant time.
    static bool EqualsClear(const std::string& stored, const std::string& typed);
};

}  // namespace hk
