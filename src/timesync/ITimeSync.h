#pragma once
// What the trusted clock asks of the time synchronisation once an hour.

namespace hk {

class ITimeSync {
public:
    virtual ~ITimeSync() = default;
    // 1 when the system clock may be taken as right (it was just set from a time server, or
    // synchronisation is switched off); 0 when it could not be set.
    virtual int SyncClockFromNtp() = 0;
};

}  // namespace hk
