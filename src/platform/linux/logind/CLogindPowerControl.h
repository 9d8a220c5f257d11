#pragma once
// Power-off and restart through systemd-logind's D-Bus interface. The privilege test is logind's
// own answer: only "yes" (allowed without asking anyone) counts.

#include "platform/IPowerControl.h"

#include <QString>

namespace hk {

class CLogindPowerControl : public IPowerControl {
public:
    // busAddress: empty for the system bus; a D-Bus address for another bus.
    explicit CLogindPowerControl(QString busAddress = {});
    ~CLogindPowerControl() override;
    CLogindPowerControl(const CLogindPowerControl&) = delete;
    CLogindPowerControl& operator=(const CLogindPowerControl&) = delete;

    bool MayShutDown(bool bRestart) override;
    void ShutDown(bool bRestart) override;

private:
    QString m_address;
    QString m_connectionName;
};

}  // namespace hk
