#pragma once
// The code-signature check of downloaded update files: an Ed25519 detached signature over the
// file's bytes, by the vendor's key.

#include <string>

namespace hk {

// True when signatureBase64 (standard base64 of 64 bytes) is a valid signature of the file's
// content under publicKeyHex (64 hex digits). Any malformed input or unreadable file is false.
bool VerifyFileSignature(const std::string& path, const std::string& signatureBase64,
                         const std::string& publicKeyHex);

}  // namespace hk
