#pragma once
// The user-interface side of a limit controller: the main window that receives its status and
// notices, and the countdown window it opens and closes.

#include "engine/LimitRecords.h"

#include <memory>
#include <string>

namespace hk {

class ILimitHost {
public:
    virtual ~ILimitHost() = default;
    // WM_LIMIT_STATUS: read *status at once, keep no pointer.
    virtual void OnLimitStatus(int kind, const LimitStatus* status) = 0;
    // WM_LIMIT_NOTICE: the host owns the notice from now on.
    virtual void OnLimitNotice(std::unique_ptr<NoticeRequest> notice) = 0;
    // Opens the countdown window (1000-ms steps, countdown mode) for seconds; names is the list of
    // running listed programs (software limit only, else empty). The window later reports back
    // with the controller's OnCountdownExpired(countdownId) and OnNoticeClosed(countdownId).
    virtual void OpenCountdown(int countdownId, int kind, int seconds, const std::string& names) = 0;
    // Closes that window. selfDelete false: it still reports OnNoticeClosed; true: it reports
    // nothing (the controller is going away).
    virtual void CloseCountdown(int countdownId, bool selfDelete) = 0;
};

}  // namespace hk
