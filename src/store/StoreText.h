#pragma once
// Text helpers of the store: fixed field widths and letter-case-blind comparison.

#include <cstddef>
#include <string>

namespace hk {

// Field widths in bytes, terminating zero included, as the columns declare them.
constexpr size_t kVersionWidth = 32;
constexpr size_t kServiceNameWidth = 32;
constexpr size_t kSoftNameWidth = 64;
constexpr size_t kInstallPathWidth = 200;
constexpr size_t kPublisherWidth = 128;
constexpr size_t kIconPathWidth = 200;
// The stored password form is longer than its declared 32; this field holds any form we write.
constexpr size_t kPasswordWidth = 256;

// Cuts a text to at most width - 1 bytes. A cut never splits a UTF-8 sequence, so a cut name
// still displays as whole characters. Bytes that are not UTF-8 (GBK from an older file) are cut
// at the width: walking back over them could eat the whole text.
inline std::string CutText(const std::string& text, size_t width) {
    const size_t maxBytes = width > 0 ? width - 1 : 0;
    if (text.size() <= maxBytes) return text;
    auto isContinuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    size_t n = maxBytes;
    // A UTF-8 character has at most three continuation bytes after its lead byte.
    for (int k = 0; k < 3 && n > 0 && isContinuation(n); ++k) --n;
    if (n < maxBytes && (static_cast<unsigned char>(text[n]) & 0xC0) != 0xC0) n = maxBytes;
    return text.substr(0, n);
}

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal ignoring ASCII letter case; other bytes compare exactly.
inline bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace hk
