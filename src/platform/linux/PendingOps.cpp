/*
 * Keeps a durable text list of file moves and deletes to be carried out later, stored in the file
 * whose path PendingListPath builds. AddPendingOps reads the current list, appends the new entries
 * and rewrites the whole file. ApplyPendingOps reads the list and runs each entry in order through
 * ApplyMove or ApplyDelete; it then removes the list, or rewrites it with only the failed entries.
 * Both hold g_listMutex across the whole read-modify-write, and every rewrite goes through
 * ReplaceFileAtomically, so the file on disk is always a complete list. Paths are percent-escaped,
 * so a tab or a line break inside a path cannot split a field.
 */
#include "platform/PendingOps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace hk {

namespace {

// ReadPendingOps rejects the whole file unless its first line equals this text exactly.
constexpr const char* kHeader = "hourkeep-pending 1";

std::mutex g_listMutex;  // the updater and the uninstall may both add operations

// Paths may hold any byte but NUL; the list is line and tab separated.
std::string Escape(const std::string& s) {
    // Only '%', tab, LF and CR become '%' plus two upper-case hex digits: a tab (byte 9) is
    // written as "%09". Every other byte is copied unchanged.
    std::string out;
    for (unsigned char c : s) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Accepts a hex digit in either case; any other character gives -1, which Unescape treats as a
// malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses Escape and returns false on a '%' not followed by two hex digits, such as "a%4" or
// "%G1". An escape that decodes to byte 0 is refused, so no decoded path can hold NUL. Any other
// escaped byte is accepted, not only the four that Escape produces.
bool Unescape(const std::string& s, std::string* pOut) {
    pOut->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            *pOut += s[i];
            continue;
        }
        // Both digits must lie inside the string: for "x%41" (size 4) at i = 1, 3 < 4 passes,
        // while "x%4" fails.
        if (i + 2 >= s.size()) return false;
        const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        *pOut += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Gives the folder part of a path for SyncDir: "/var/a" gives "/var", "/a" gives "/", and a bare
// "a" gives ".".
std::string DirOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes a directory so that a rename or unlink inside it survives a crash. Failures to open or
// fsync are ignored.
void SyncDir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Loops because write may accept fewer bytes than asked for. EINTR retries, and a zero or negative
// result fails.
bool WriteAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Writes a file beside `path` and renames it over `path`, so a reader sees the old or the new
// content, never a mix.
bool ReplaceFileAtomically(const std::string& path, const std::string& data, mode_t mode) {
    // mkostemp overwrites the six X characters in place, so tmp then holds the real name used by
    // rename and unlink.
    std::string tmp = path + ".new-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The mode is set explicitly because mkostemp creates the file owner-only. fsync before rename
    // makes the new content durable before it appears under path.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    // A failed close can mean lost data, so it fails the replace even when every write succeeded.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is only durable once the containing directory is synced.
    SyncDir(DirOf(path));
    return true;
}

// Writes one line per entry after the header: "move", from, to, or "delete", from, with tab
// separators and escaped paths. The file is owner read/write only (0600).
bool WriteList(const std::string& listPath, const std::vector<PendingOp>& ops) {
    std::string text = std::string(kHeader) + "\n";
    for (const PendingOp& op : ops) {
        if (op.kind == PendingOp::Kind::Move)
            text += "move\t" + Escape(op.from) + "\t" + Escape(op.to) + "\n";
        else
            text += "delete\t" + Escape(op.from) + "\n";
    }
    return ReplaceFileAtomically(listPath, text, 0600);
}

// Copies `from` to a new file beside `to` and renames it over `to` (a move across file systems).
bool CopyOver(const std::string& from, const std::string& to, mode_t mode) {
    // Reads the whole source into memory, then writes it through ReplaceFileAtomically, so the
    // target never holds a partial copy.
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    return ReplaceFileAtomically(to, ss.str(), mode);
}

enum class MoveResult { Done, Missing, Failed };

// Missing (no file at from) is kept apart from Failed, so that ApplyPendingOps counts the entry as
// skipped and does not keep it.
MoveResult ApplyMove(const PendingOp& op) {
    struct stat src {};
    if (::lstat(op.from.c_str(), &src) != 0) return errno == ENOENT ? MoveResult::Missing : MoveResult::Failed;
    // lstat reports a symbolic link as a link, so a link or a directory as source fails here.
    if (!S_ISREG(src.st_mode)) return MoveResult::Failed;
    // A replaced file keeps its permission bits (a replaced program stays executable).
    struct stat dst {};
    mode_t mode = src.st_mode & 07777;
    // stat follows links for the target. An existing target must be a regular file, and its
    // permission bits win over the source's.
    if (::stat(op.to.c_str(), &dst) == 0) {
        if (!S_ISREG(dst.st_mode)) return MoveResult::Failed;
        mode = dst.st_mode & 07777;
    }
    // O_NOFOLLOW refuses the open if from became a link after the lstat above.
    const int fd = ::open(op.from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return MoveResult::Failed;
    // The source gets its final mode and is flushed before the rename, so the target name never
    // points at unsynced data.
    const bool synced = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return MoveResult::Failed;
    if (::rename(op.from.c_str(), op.to.c_str()) == 0) {
        SyncDir(DirOf(op.to));
        return MoveResult::Done;
    }
    // The copy is tried only for EXDEV (from and to on different file systems). The source is
    // unlinked only after the copy has replaced to.
    if (errno != EXDEV || !CopyOver(op.from, op.to, mode)) return MoveResult::Failed;
    ::unlink(op.from.c_str());
    return MoveResult::Done;
}

// A directory is removed with rmdir, which succeeds only when it is empty; anything else with
// unlink. ENOENT at either step counts as Missing.
MoveResult ApplyDelete(const PendingOp& op) {
    struct stat st {};
    if (::lstat(op.from.c_str(), &st) != 0) return errno == ENOENT ? MoveResult::Missing : MoveResult::Failed;
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(op.from.c_str()) : ::unlink(op.from.c_str());
    if (rc != 0) return errno == ENOENT ? MoveResult::Missing : MoveResult::Failed;
    SyncDir(DirOf(op.from));
    return MoveResult::Done;
}

}  // namespace

// Adds the separator only when it is missing: "/opt/hk" and "/opt/hk/" both give
// "/opt/hk/hourkeep.pending". An empty folder gives the bare file name.
std::string PendingListPath(const std::string& programDir) {
    std::string dir = programDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "hourkeep.pending";
}

// A list that does not exist is no error: the result is true with no entries. A malformed line
// fails the whole read and leaves the entries parsed so far in *pOps.
bool ReadPendingOps(const std::string& listPath, std::vector<PendingOp>* pOps) {
    pOps->clear();
    struct stat st {};
    if (::stat(listPath.c_str(), &st) != 0) return errno == ENOENT;
    std::ifstream in(listPath, std::ios::binary);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> fields;
        size_t pos = 0;
        // Splits on every tab and keeps empty fields: "delete\tx" gives two fields, while
        // "delete\tx\t" gives three and is rejected below.
        for (;;) {
            const auto tab = line.find('\t', pos);
            fields.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
            if (tab == std::string::npos) break;
            pos = tab + 1;
        }
        PendingOp op;
        if (fields[0] == "move" && fields.size() == 3) {
            op.kind = PendingOp::Kind::Move;
            if (!Unescape(fields[1], &op.from) || !Unescape(fields[2], &op.to)) return false;
        } else if (fields[0] == "delete" && fields.size() == 2) {
            op.kind = PendingOp::Kind::Delete;
            if (!Unescape(fields[1], &op.from)) return false;
        } else {
            return false;
        }
        // Empty paths are refused here, just as AddPendingOps refuses them on input.
        if (op.from.empty() || (op.kind == PendingOp::Kind::Move && op.to.empty())) return false;
        pOps->push_back(std::move(op));
    }
    // End of file sets only failbit, so only a real read error gives false here.
    return !in.bad();
}

// Checks the whole batch before touching the file. A path that is empty or holds NUL would not be
// read back by ReadPendingOps.
bool AddPendingOps(const std::string& listPath, const std::vector<PendingOp>& ops) {
    for (const PendingOp& op : ops) {
        if (op.from.empty() || op.from.find('\0') != std::string::npos) return false;
        if (op.kind == PendingOp::Kind::Move && (op.to.empty() || op.to.find('\0') != std::string::npos))
            return false;
    }
    std::lock_guard<std::mutex> lock(g_listMutex);
    std::vector<PendingOp> all;
    if (!ReadPendingOps(listPath, &all)) return false;  // never drop what an unreadable list holds
    // New entries go after the existing ones, so ApplyPendingOps runs them later.
    all.insert(all.end(), ops.begin(), ops.end());
    return WriteList(listPath, all);
}

// *pResult, when given, is always written, with zero counts when the list cannot be read. The
// result is true only when no entry failed and the list is gone.
bool ApplyPendingOps(const std::string& listPath, PendingApplyResult* pResult) {
    PendingApplyResult result;
    std::lock_guard<std::mutex> lock(g_listMutex);
    std::vector<PendingOp> ops;
    if (!ReadPendingOps(listPath, &ops)) {
        if (pResult) *pResult = result;
        return false;
    }
    std::vector<PendingOp> failed;
    for (const PendingOp& op : ops) {
        // Entries run in list order, and a failed entry does not stop the later ones.
        const MoveResult r = op.kind == PendingOp::Kind::Move ? ApplyMove(op) : ApplyDelete(op);
        if (r == MoveResult::Done) ++result.nDone;
        if (r == MoveResult::Missing) ++result.nSkipped;
        if (r == MoveResult::Failed) {
            ++result.nFailed;
            failed.push_back(op);
        }
    }
    bool ok = failed.empty();
    if (ok) {
        // Removing the list marks all work as done. An unlink error other than ENOENT returns
        // false even though every entry succeeded.
        if (::unlink(listPath.c_str()) != 0 && errno != ENOENT) ok = false;
        else SyncDir(DirOf(listPath));
    } else {
        // Only the failed entries stay for the next call; done and skipped ones are dropped.
        WriteList(listPath, failed);
    }
    if (pResult) *pResult = result;
    return ok;
}

}  // namespace hk
