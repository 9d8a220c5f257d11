#pragma once
// The settings dialog (159): Internet time synchronisation and the automatic version check.

#include "widgets/CSkinDialog.h"

class QCheckBox;

namespace hk {

class CDataStore;

class CConfigDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kTimeSyncId = 1047;
    static constexpr int kVersionSyncId = 1048;

    explicit CConfigDlg(CDataStore& store, QWidget* parent = nullptr);

protected:
    void OnOK() override;

private:
    CDataStore& m_store;
    QCheckBox* m_pTimeSync = nullptr;
    QCheckBox* m_pVersionSync = nullptr;
};

}  // namespace hk
