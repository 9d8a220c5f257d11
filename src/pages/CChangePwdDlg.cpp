/*
 * Builds the change-password dialog with three masked fields (old, new and repeat) and OK and
 * Cancel buttons. OnOK checks, in order: the old password's length and characters, the new
 * password's length and characters, that the repeat matches, and the old password against the
 * store. The first failure shows an error box and moves focus to the field to correct, leaving the
 * dialog open. Only when every check passes is the store asked to change the password.
 */
#include "pages/CChangePwdDlg.h"

#include "notify/CMessageBoxDlg.h"
#include "pages/PasswordRules.h"
#include "store/CDataStore.h"
#include "widgets/CButtonST.h"
#include "widgets/HkResources.h"
#include "widgets/SkinStyle.h"

#include <QLabel>
#include <QLineEdit>

namespace hk {

CChangePwdDlg::CChangePwdDlg(CDataStore& store, QWidget* parent)
    : CSkinDialog(parent, QSize(202, 127), QStringLiteral("修改密码")), m_store(store) {
    setObjectName(QStringLiteral("158"));
    // One row per field: its object id, its label, its top in dialog units, and the member that
    // receives the created field.
    const struct {
        int nId;
        const char* pszLabel;
        int y;
        QLineEdit** ppField;
    } rows[] = {
        {kOldId, "原有密码：", 28, &m_pOld},
        {kNewId, "新密码：", 48, &m_pNew},
        {kRepeatId, "重复新密码：", 68, &m_pRepeat},
    };
    for (const auto& row : rows) {
        QLabel* pLabel = AddStatic(-1, QString::fromUtf8(row.pszLabel), QRect(10, row.y, 54, 14));
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* pField = new QLineEdit(this);
        pField->setObjectName(QString::number(row.nId));
        pField->setEchoMode(QLineEdit::Password);
        pField->setGeometry(skin::DluRect(66, row.y, 82, 14));
        *row.ppField = pField;
        // Each field gets the same 4-to-12-character hint to its right.
        AddStatic(-1, QStringLiteral("(4-12字符)"), QRect(151, row.y, 48, 14));
    }
    AddSeparator(1057, QRect(6, 89, 190, 1));
    CButtonST* pOk = AddButton(1, QStringLiteral("确认"), res::kIconOk, QRect(44, 100, 48, 17));
    CButtonST* pCancel = AddButton(2, QStringLiteral("取消"), res::kIconCancel, QRect(110, 100, 48, 17));
    connect(pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(pCancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    // The tab order runs down the three fields and then across the two buttons.
    setTabOrder(m_pOld, m_pNew);
    setTabOrder(m_pNew, m_pRepeat);
    setTabOrder(m_pRepeat, pOk);
    setTabOrder(pOk, pCancel);
}

void CChangePwdDlg::showEvent(QShowEvent* event) {
    CSkinDialog::showEvent(event);
    // Focus is set after the base showEvent, so the old-password field receives it each time the
    // dialog is shown.
    m_pOld->setFocus(Qt::OtherFocusReason);
}

void CChangePwdDlg::Refuse(const QString& message, QLineEdit* pFocus) {
    ShowMessageBox(this, message, QStringLiteral("Hourkeep"), kMbOk | kMbIconError);
    // Focus moves only after the modal error box has been closed.
    pFocus->setFocus(Qt::OtherFocusReason);
}

void CChangePwdDlg::OnOK() {
    const QString oldText = m_pOld->text();
    const QString newText = m_pNew->text();
    if (!IsPasswordLengthValid(oldText))
        return Refuse(QStringLiteral("原密码长度错误，请重新输入4-12位密码！"), m_pOld);
    if (!IsPasswordCharsValid(oldText))
        return Refuse(QStringLiteral("存在无效密码字符，请重新输入原密码！"), m_pOld);
    if (!IsPasswordLengthValid(newText))
        return Refuse(QStringLiteral("新密码长错误，请重新输入4-12位密码！"), m_pNew);
    if (!IsPasswordCharsValid(newText))
        return Refuse(QStringLiteral("存在无效密码字符，请重新输入新密码！"), m_pNew);
    // A mismatch puts focus on the new-password field, not on the repeat field.
    if (m_pRepeat->text() != newText)
        return Refuse(QStringLiteral("两次输入密码不一致，请重新输入新密码！"), m_pNew);
    // The store is checked last, so only well-formed input is compared with the stored password.
    if (!m_store.CheckPassword(oldText.toStdString()))
        return Refuse(QStringLiteral("原密码错误，请重新输入密码！"), m_pOld);

    // accept runs whether or not the change succeeded; a failure only shows an error box first.
    if (!m_store.ChangePassword(newText.toStdString()))
        ShowMessageBox(this, QStringLiteral("系统错误，密码修改失败，请稍后再试！"), QStringLiteral("Hourkeep"),
                       kMbOk | kMbIconError);
    accept();
}

}  // namespace hk
