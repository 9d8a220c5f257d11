#pragma once
// Readers of the update server's two JSON replies. Both follow the same rules: the whole text must
// be JSON with an object at the top; known keys are read in a fixed order; an absent or null key
// leaves its field zero; a value of the wrong type fails the whole reply; other keys are ignored.

#include "update/UpdateTypes.h"

#include <string>
#include <vector>

namespace hk {

// /device/version: "version" (text, cut to 31 bytes), "online" (text; "Y" in any case = 1).
bool ParseVersionReply(const std::string& text, VersionReply* pOut);

// /device/versionInfo: "version" (text, unused), then "fileList", which must be a non-empty array
// of objects with "fileName", "saveTo", "fileSize" (non-negative integer), "url" and "signature".
// An absent or null "fileList" gives an empty list. *pOut is only written on success.
bool ParseFileListReply(const std::string& text, std::vector<FileListEntry>* pOut);

}  // namespace hk
