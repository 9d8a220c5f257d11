#pragma once
// Where a file of the list may go. Only the system ("sys") and program ("app") folders are
// targets, and neither the save-to remainder nor the file name may leave them: no ".." part, no
// root, no drive.

#include <string>

namespace hk {

// Classifies a save-to text: "sys" or "app" (letter case ignored), alone or followed by a
// backslash and a folder path. Returns false to reject. *pTargetKind: 1 system, 0 program;
// *pRelDir: the remainder as a relative folder with '/' separators, empty or ending with '/'.
bool SplitSaveTo(const std::string& saveTo, int* pTargetKind, std::string* pRelDir);

// A file name is one plain path element: not empty, no separator, not "." or "..", no drive.
bool IsPlainFileName(const std::string& name);

}  // namespace hk
