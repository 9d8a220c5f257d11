/*
 * Verifies an Ed25519 detached signature with libsodium. The key and signature are decoded and
 * length-checked first, then the whole file is read into memory and checked in one call.
 */
#include "update/FileSignature.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace hk {

bool VerifyFileSignature(const std::string& path, const std::string& signatureBase64,
                         const std::string& publicKeyHex) {
    // sodium_init returns 1 when libsodium is already initialized, which is also success; only a
    // negative result fails.
    if (sodium_init() < 0) return false;
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    size_t keyLen = 0;
    const char* keyEnd = nullptr;
    if (publicKeyHex.size() != 2 * sizeof key ||
        sodium_hex2bin(key, sizeof key, publicKeyHex.data(), publicKeyHex.size(), nullptr, &keyLen, &keyEnd) != 0 ||
        keyLen != sizeof key)
        return false;
    unsigned char sig[crypto_sign_BYTES];
    size_t sigLen = 0;
    const char* sigEnd = nullptr;
    // Requiring sigEnd to reach the end of the text rejects any characters after the 64 decoded
    // bytes.
    if (signatureBase64.empty() ||
        sodium_base642bin(sig, sizeof sig, signatureBase64.data(), signatureBase64.size(), nullptr, &sigLen, &sigEnd,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        sigLen != sizeof sig || sigEnd != signatureBase64.data() + signatureBase64.size())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a read error fails here; reaching the end of the file is the normal stop.
    if (in.bad()) return false;
    return crypto_sign_verify_detached(sig, data.data(), data.size(), key) == 0;
}

}  // namespace hk
