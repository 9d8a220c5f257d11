#pragma once
// The program's skinned message box (dialog 178): a picture, the text and one to three buttons,
// with the system message box's type and answer codes. Every message and question of the
// program goes through ShowMessageBox.

#include "widgets/CSkinDialog.h"

#include <QString>

class QLabel;
class QPushButton;

namespace hk {

// Type codes: low four bits the buttons, the next four the picture.
enum MessageBoxType : int {
    kMbOk = 0x00,
    kMbOkCancel = 0x01,
    kMbAbortRetryIgnore = 0x02,
    kMbYesNoCancel = 0x03,
    kMbYesNo = 0x04,
    kMbRetryCancel = 0x05,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
};

// Answer codes.
enum MessageBoxAnswer : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
};

class CMessageBoxDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kButtonIds[3] = {1007, 1008, 1009};
    static constexpr int kPictureId = 1073;
    static constexpr int kTextId = -1;

    // caption: the window title and band text; "Hourkeep" when empty. The box centres itself
    // over owner's client area (over the screen without an owner).
    CMessageBoxDlg(QWidget* owner, const QString& text, const QString& caption, int nType);

    int Type() const { return m_nType; }
    QString Text() const { return m_strText; }
    int Answer() const { return m_nAnswer; }
    int DefaultAnswer() const { return m_nDefaultAnswer; }
    int PictureId() const { return m_nPictureId; }
    int VisibleButtonCount() const { return m_nButtons; }
    QPushButton* Button(int nIndex) const { return m_pButtons[nIndex]; }

    // The picture resource for a type code.
    static int PictureForType(int nType);

protected:
    void OnOK() override { End(m_nDefaultAnswer); }
    void OnCancel() override { End(m_nDefaultAnswer); }
    void showEvent(QShowEvent* event) override;

private:
    void End(int nAnswer);
    void LayoutBox();

    int m_nType;
    QString m_strText;
    QWidget* m_pOwner;
    int m_nAnswers[3] = {};
    int m_nAnswer = kIdCancel;
    int m_nDefaultAnswer = kIdCancel;
    int m_nButtons = 0;
    int m_nPictureId = 0;
    QPushButton* m_pButtons[3] = {};
    QLabel* m_pText = nullptr;
    QLabel* m_pPicture = nullptr;
};

// Shows the box modally and returns the answer: the code of the pressed button, or the type's
// default answer when the box is closed any other way (close button, Esc, Enter).
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption = QString(), int nType = kMbOk);

}  // namespace hk
