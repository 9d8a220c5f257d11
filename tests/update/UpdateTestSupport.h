/*
 * Gathers helpers the update tests share: a scratch folder with a path-joining operator,
 * whole-file read and write, seeded random data, an Ed25519 signer built on libsodium, and
 * CRecordingOwner. CRecordingOwner implements both notification interfaces by storing each call
 * under one mutex. Worker threads call its Post and Send methods, while the test thread blocks in
 * WaitVersionResults or WaitDone on the condition variable that PostVersionResult and
 * SendUpdateDone signal. The test then reads the public fields directly.
 */
#pragma once
// Shared pieces of the update tests: a scratch folder, a vendor key pair, and a recording owner.

#include "support/TempDir.h"
#include "update/UpdateTypes.h"

#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace hk::test {

class CScratchDir : public CTempDir {
public:
    // Lets tests write dir / "name" for a path in the folder; the string is whatever File returns
    // for rel.
    std::string operator/(const std::string& rel) const { return File(rel); }
};

// A missing or unreadable file gives an empty string, which the tests' marker polling relies on.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& data) {
    // The temporary stream truncates the file and flushes and closes when the statement ends.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// The same seed always gives the same bytes, and each byte is the low 8 bits of one generator
// draw.
inline std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// An Ed25519 key pair made for the test.
struct CTestSigner {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    // sodium_init must succeed before any key use. Each instance makes a fresh pair, so two
    // signers never share a key, and a signature from another instance fails verification.
    CTestSigner() {
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(pk, sk);
    }
    std::string PublicHex() const {
        char hex[2 * sizeof pk + 1];
        sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
        return hex;
    }
    std::string Sign(const std::string& data) const {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk);
        // The buffer size from sodium_base64_ENCODED_LEN already includes room for the terminating
        // NUL.
        char b64[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(b64, sizeof b64, sig, sizeof sig, sodium_base64_VARIANT_ORIGINAL);
        return b64;
    }
};

// Records what the workers report, as the main window would receive it.
class CRecordingOwner : public IVersionNotify, public IUpdateNotify {
public:
    struct Status {
        int nPhase;
        UpdateProgress record;
    };
    struct VersionResult {
        int nClass;
        int nCode;
        std::unique_ptr<VersionReply> pReply;
    };

    void PostVersionResult(int nClass, int nCode, std::unique_ptr<VersionReply> pReply) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_versions.push_back({nClass, nCode, std::move(pReply)});
        m_cv.notify_all();
    }
    // pStatus is dereferenced without a check. m_onStatus runs while m_mutex is held, so it must
    // not call WaitDone or anything else that takes this lock.
    void SendUpdateStatus(int nPhase, std::unique_ptr<UpdateProgress> pStatus) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.push_back({nPhase, *pStatus});
        if (m_onStatus) m_onStatus(nPhase, *pStatus);
    }
    // Only the latest count is kept, plus a tally of how many byte reports arrived.
    void SendUpdateBytes(int nPhase, int nBytes) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nLastBytes = nBytes;
        ++m_nBytesMessages;
        m_nBytesPhase = nPhase;
        if (m_onBytes) m_onBytes(nBytes);
    }
    void SendUpdateDone(int nFinalPhase, int bInstaller) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nDonePhase = nFinalPhase;
        m_nDoneInstaller = bInstaller;
        ++m_nDoneCount;
        m_cv.notify_all();
    }

    // The predicate also accepts results that arrived before the wait began; the call returns
    // false on timeout.
    bool WaitVersionResults(size_t n, int timeoutMs = 15000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_versions.size() >= n; });
    }
    bool WaitDone(int timeoutMs = 15000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_nDoneCount > 0; });
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<VersionResult> m_versions;
    std::vector<Status> m_statuses;
    std::function<void(int, const UpdateProgress&)> m_onStatus;  // called under the lock
    std::function<void(int)> m_onBytes;                          // called under the lock
    int m_nLastBytes = 0;
    int m_nBytesMessages = 0;
    int m_nBytesPhase = 0;
    int m_nDonePhase = 0;
    // Starts at -1 so a test can tell that SendUpdateDone never ran.
    int m_nDoneInstaller = -1;
    int m_nDoneCount = 0;
};

}  // namespace hk::test
