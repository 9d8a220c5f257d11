/*
 * Checks save-to texts and file names from the file list by string rules alone, without touching
 * the file system. SplitSaveTo walks the remainder one part at a time and rejects the whole text
 * at the first unsafe part.
 */
#include "update/UpdatePaths.h"

#include <cctype>
#include <vector>

namespace hk {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const std::string& part) {
    return part.size() >= 2 && std::isalpha(static_cast<unsigned char>(part[0])) && part[1] == ':';
}

bool SafePart(const std::string& part) { return !part.empty() && part != "." && part != ".." && !HasDrive(part); }

}  // namespace

bool SplitSaveTo(const std::string& saveTo, int* pTargetKind, std::string* pRelDir) {
    if (saveTo.size() < 3) return false;
    std::string word = saveTo.substr(0, 3);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "sys")
        *pTargetKind = 1;
    else if (word == "app")
        *pTargetKind = 0;
    else
        return false;
    pRelDir->clear();
    const std::string rest = saveTo.substr(3);
    if (rest.empty()) return true;
    // The separator right after the prefix must be a backslash, so "system" or "app/x" is
    // rejected; later parts may use either separator.
    if (rest[0] != '\\') return false;
    // Parts between separators; one trailing separator is allowed, an empty part elsewhere is a
    // root (as in "sys\\\\etc").
    std::string part;
    for (size_t i = 1; i <= rest.size(); ++i) {
        if (i < rest.size() && !IsSeparator(rest[i])) {
            part += rest[i];
            continue;
        }
        // Trace app\data\: the part "data", then an empty part at the end, gives "data/"; an empty
        // part anywhere else is rejected.
        if (part.empty() && i == rest.size()) break;
        if (!SafePart(part)) return false;
        *pRelDir += part + "/";
        part.clear();
    }
    return true;
}

bool IsPlainFileName(const std::string& name) {
    for (char c : name)
        if (IsSeparator(c)) return false;
    return SafePart(name);
}

}  // namespace hk
