#pragma once
// The change-password dialog (158), opened by a user who already passed the gate.

#include "widgets/CSkinDialog.h"

class QLineEdit;

namespace hk {

class CDataStore;

class CChangePwdDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kOldId = 1044;
    static constexpr int kNewId = 1042;
    static constexpr int kRepeatId = 1043;

    explicit CChangePwdDlg(CDataStore& store, QWidget* parent = nullptr);

protected:
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    void Refuse(const QString& message, QLineEdit* pFocus);

    CDataStore& m_store;
    QLineEdit* m_pOld = nullptr;
    QLineEdit* m_pNew = nullptr;
    QLineEdit* m_pRepeat = nullptr;
};

}  // namespace hk
