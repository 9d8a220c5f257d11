#pragma once
// The host that owns the trusted clock's periodic timer (the user-interface thread's timer in the
// program, a loop of a test otherwise). The host calls CLocalTimer::OnTick when the timer fires.

namespace hk {

class ITimerHost {
public:
    virtual ~ITimerHost() = default;
    // Starts a periodic timer of periodMs; returns its identifier.
    virtual unsigned StartTimer(int periodMs) = 0;
    virtual void KillTimer(unsigned timerId) = 0;
};

}  // namespace hk
