/*
 * Builds the password gate: one masked field, OK and Cancel, and a prompt that quotes the
 * first-run password. OnOK checks the text in three steps: length, then characters, then the
 * store's own comparison. Each failure shows an error box, puts focus back in the field and leaves
 * the dialog open, so only a matching password accepts it. showEvent centres the dialog on the
 * primary screen each time it is shown. RunPasswordPrompt runs it modally on the stack.
 */
#include "pages/CPasswordDlg.h"

#include "notify/CMessageBoxDlg.h"
#include "pages/PasswordRules.h"
#include "store/CDataStore.h"
#include "widgets/CButtonST.h"
#include "widgets/HkResources.h"
#include "widgets/SkinStyle.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace hk {

CPasswordDlg::CPasswordDlg(CDataStore& store, const QString& firstRunPassword, QWidget* parent)
    : CSkinDialog(parent, QSize(157, 98), QStringLiteral("权限验证")), m_store(store) {
    setObjectName(QStringLiteral("157"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    AddStatic(-1, QStringLiteral("请输入密码：(初始密码\"%1\")").arg(firstRunPassword), QRect(14, 27, 136, 12));
    m_pField = new QLineEdit(this);
    m_pField->setObjectName(QString::number(kFieldId));
    m_pField->setEchoMode(QLineEdit::Password);
    m_pField->setGeometry(skin::DluRect(14, 42, 129, 14));
    CButtonST* pOk = AddButton(1, QStringLiteral("确认"), res::kIconOk, QRect(22, 70, 48, 17));
    CButtonST* pCancel = AddButton(2, QStringLiteral("取消"), res::kIconCancel, QRect(87, 70, 48, 17));
    connect(pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(pCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    // Tab moves from the field to OK, then to Cancel.
    setTabOrder(m_pField, pOk);
    setTabOrder(pOk, pCancel);
}

void CPasswordDlg::showEvent(QShowEvent* event) {
    // Centres on the usable area of the primary screen. For a 1920x1040 area, Qt's center() is
    // (959,519); a 300x200 dialog then moves to (809,419). With no primary screen the position is
    // left as it is.
    if (QScreen* pScreen = QGuiApplication::primaryScreen())
        move(pScreen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    CSkinDialog::showEvent(event);
    // Focus is set after the base showEvent, so typing goes straight into the field every time the
    // gate reappears.
    m_pField->setFocus(Qt::OtherFocusReason);
}

void CPasswordDlg::Refuse(const QString& message) {
    ShowMessageBox(this, message, QStringLiteral("Hourkeep"), kMbOk | kMbIconError);
    m_pField->setFocus(Qt::OtherFocusReason);
}

void CPasswordDlg::OnOK() {
    const QString text = m_pField->text();
    // The order decides the message. "ab!" (3 characters) gets the length message; "abc!" passes
    // the length check and gets the invalid-character message.
    if (!IsPasswordLengthValid(text)) {
        Refuse(QStringLiteral("密码长错误，请重新输入4-12密码！"));
        return;
    }
    if (!IsPasswordCharsValid(text)) {
        Refuse(QStringLiteral("存在无效密码字符，请重新输入密码！"));
        return;
    }
    // The store is consulted only for text that already meets the local rules, so it only ever
    // sees 4-12 ASCII letters and digits.
    if (!m_store.CheckPassword(text.toStdString())) {
        Refuse(QStringLiteral("密码错误，请重新输入密码！"));
        return;
    }
    accept();
}

bool RunPasswordPrompt(CDataStore& store, const QString& firstRunPassword, QWidget* parent) {
    CPasswordDlg dlg(store, firstRunPassword, parent);
    // Any path other than a reject, including OK, yields true.
    return dlg.exec() != QDialog::Rejected;
}

}  // namespace hk
