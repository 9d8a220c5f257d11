#pragma once
// The two records a limit controller sends to the main window.

#include <cstdint>

namespace hk {

// A controller's published status; it owns exactly one and rewrites it before every post. The
// receiver reads it at once and keeps no pointer to it.
struct LimitStatus {
    int32_t nEnabled = 0;     // the limit's Status, 1 = switched on
    int32_t nContinuous = 0;  // remaining continuous seconds; 0 when switched off
    int32_t nToday = 0;       // remaining seconds today; 0 when switched off
    int32_t nUsedToday = 0;   // seconds used today
};

// A notice for the tray balloon; the receiver owns it once posted.
struct NoticeRequest {
    int32_t nKind = 0;        // 1 network, 2 computer, 3 software (0: the main window's start notice)
    int32_t nRemaining = 0;   // remaining seconds the notice speaks of
    int32_t bCountdown = 0;   // 1 when it accompanies a countdown
    int32_t nShowMs = 0;      // balloon time: 5000 for a warning, 3000 for a countdown
    int32_t bCancel = 0;      // 1 = withdraw the pending notices of this kind; never shown itself
    NoticeRequest* pNext = nullptr;  // link of the main window's notice queue; null when posted
};

}  // namespace hk
