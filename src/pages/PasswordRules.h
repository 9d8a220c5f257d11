#pragma once
// The rule every typed password must meet before it is compared or stored: 4 to 12 characters,
// each an ASCII digit or letter.

#include <QString>

namespace hk {

constexpr int kPasswordMinLength = 4;
constexpr int kPasswordMaxLength = 12;

inline bool IsPasswordLengthValid(const QString& text) {
    return text.size() >= kPasswordMinLength && text.size() <= kPasswordMaxLength;
}

inline bool IsPasswordCharsValid(const QString& text) {
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool bOk = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!bOk) return false;
    }
    return true;
}

}  // namespace hk
