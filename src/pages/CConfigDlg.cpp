/*
 * Builds the settings dialog with two check boxes filled from the store's system info record, and
 * writes them back when confirmed. The record keeps each flag as an int, 1 or 0. OnOK changes that
 * record in place, asks the store to save it and then accepts. Cancel leaves the record as it was.
 */
#include "pages/CConfigDlg.h"

#include "store/CDataStore.h"
#include "widgets/CButtonST.h"
#include "widgets/HkResources.h"

#include <QCheckBox>

namespace hk {

CConfigDlg::CConfigDlg(CDataStore& store, QWidget* parent)
    : CSkinDialog(parent, QSize(215, 118), QStringLiteral("设置")), m_store(store) {
    setObjectName(QStringLiteral("159"));
    m_pTimeSync = AddCheckBox(kTimeSyncId, QStringLiteral("系统时间自动与Internet时间服务器同步。"), QRect(16, 30, 190, 14));
    m_pVersionSync = AddCheckBox(kVersionSyncId, QStringLiteral("自动检查最新版本。"), QRect(16, 52, 190, 14));
    AddSeparator(1057, QRect(6, 80, 203, 1));
    CButtonST* pOk = AddButton(1, QStringLiteral("确认"), res::kIconOk, QRect(46, 91, 48, 17));
    CButtonST* pCancel = AddButton(2, QStringLiteral("取消"), res::kIconCancel, QRect(121, 91, 48, 17));
    connect(pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(pCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });

    // Read-only view. Any nonzero value shows as ticked, so a stored 2 shows the same as a stored
    // 1.
    const SystemInfoRecord& info = m_store.GetSystemInfo();
    m_pTimeSync->setChecked(info.IsTimeSync != 0);
    m_pVersionSync->setChecked(info.IsVersionSync != 0);
}

void CConfigDlg::OnOK() {
    // A non-const reference, so the two assignments change the record the store hands out. That is
    // why the new values hold for this run even when the save fails.
    SystemInfoRecord& info = m_store.GetSystemInfo();
    info.IsTimeSync = m_pTimeSync->isChecked() ? 1 : 0;
    info.IsVersionSync = m_pVersionSync->isChecked() ? 1 : 0;
    // A failed save keeps the new values for this run; nothing is shown.
    m_store.SaveSystemInfo();
    accept();
}

}  // namespace hk
