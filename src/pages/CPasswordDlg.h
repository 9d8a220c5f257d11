#pragma once
// The password gate (dialog 157): asked before the main window is shown again and before the
// program ends from the tray.

#include "widgets/CSkinDialog.h"

class QLineEdit;

namespace hk {

class CDataStore;

class CPasswordDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kFieldId = 1041;

    // firstRunPassword: the first-run password setting, quoted in the prompt.
    CPasswordDlg(CDataStore& store, const QString& firstRunPassword, QWidget* parent = nullptr);

    QLineEdit* Field() const { return m_pField; }

protected:
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    void Refuse(const QString& message);

    CDataStore& m_store;
    QLineEdit* m_pField = nullptr;
};

// Runs the gate modally; true unless it ended with Cancel (button 2, close button 3 or Esc).
bool RunPasswordPrompt(CDataStore& store, const QString& firstRunPassword, QWidget* parent = nullptr);

}  // namespace hk
