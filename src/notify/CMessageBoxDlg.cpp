/*
 * Builds the skinned message box. The constructor creates a text label, a picture label and three
 * push buttons, and LayoutBox then takes the visible buttons, their answer codes and the default
 * answer from the type's low four bits and the picture from the next four bits. It also sizes the
 * window around the measured text. Clicking button i ends the dialog with m_nAnswers[i], while
 * OnOK and OnCancel end it with the default answer. ShowMessageBox runs the box modally and reads
 * its answer while the box still exists.
 */
#include "notify/CMessageBoxDlg.h"

#include "widgets/CButtonST.h"
#include "widgets/CPngImage.h"
#include "widgets/HkResources.h"
#include "widgets/SkinStyle.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace hk {

namespace {

// One row per button type: up to three labels with null for unused slots, the answer code of each
// slot, and the answer given for closing without a button.
struct ButtonRow {
    const char* pszText[3];
    int nAnswer[3];
    int nDefault;
};

// Buttons 1007, 1008, 1009 by the type's low four bits.
const ButtonRow kRows[] = {
    {{"确定", nullptr, nullptr}, {kIdOk, 0, 0}, kIdOk},
    {{"确定", "取消", nullptr}, {kIdOk, kIdCancel, 0}, kIdCancel},
    {{"终止", "重试", "忽略"}, {kIdAbort, kIdRetry, kIdIgnore}, kIdIgnore},
    {{"是", "否", "取消"}, {kIdYes, kIdNo, kIdCancel}, kIdCancel},
    {{"是", "否", nullptr}, {kIdYes, kIdNo, 0}, kIdNo},
    {{"重试", "取消", nullptr}, {kIdRetry, kIdCancel, 0}, kIdCancel},
};

// The button size in dialog units, converted to pixels with skin::DluX and skin::DluY.
const QSize kButtonDlu{38, 14};

}  // namespace

int CMessageBoxDlg::PictureForType(int nType) {
    // Only bits 4 to 7 are looked at; kMbIconInformation and any unknown value fall through to the
    // information picture.
    switch (nType & 0xF0) {
        case kMbIconError: return res::kPngMsgError;
        case kMbIconQuestion: return res::kPngMsgQuestion;
        case kMbIconWarning: return res::kPngMsgWarning;
        default: return res::kPngMsgInfo;
    }
}

CMessageBoxDlg::CMessageBoxDlg(QWidget* owner, const QString& text, const QString& caption, int nType)
    : CSkinDialog(owner, QSize(100, 60), caption.isEmpty() ? QStringLiteral("Hourkeep") : caption),
      m_nType(nType),
      m_strText(text),
      m_pOwner(owner) {
    setObjectName(QStringLiteral("178"));
    m_pText = new QLabel(this);
    m_pText->setObjectName(QString::number(kTextId));
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pText->setTextFormat(Qt::PlainText);
    m_pPicture = new QLabel(this);
    m_pPicture->setObjectName(QString::number(kPictureId));

    // All three buttons always exist and LayoutBox hides the unused ones. Each lambda captures its
    // index and reads m_nAnswers[i] at click time, so a relayout changes what a click returns.
    for (int i = 0; i < 3; ++i) {
        m_pButtons[i] = new QPushButton(this);
        m_pButtons[i]->setObjectName(QString::number(kButtonIds[i]));
        // Off, so that no button becomes the dialog's default button for Enter.
        m_pButtons[i]->setAutoDefault(false);
        m_pButtons[i]->resize(skin::DluX(kButtonDlu.width()), skin::DluY(kButtonDlu.height()));
        connect(m_pButtons[i], &QPushButton::clicked, this, [this, i] { End(m_nAnswers[i]); });
    }
    LayoutBox();
}

void CMessageBoxDlg::LayoutBox() {
    const int bw = m_pButtons[0]->width();
    const int bh = m_pButtons[0]->height();

    // Text size: the widest line, lines of the first line's height plus one pixel.
    const QFontMetrics fm(m_pText->font());
    const QStringList lines = m_strText.split(QLatin1Char('\n'));
    int W = 0;
    for (const QString& line : lines) W = qMax(W, fm.horizontalAdvance(line));
    const int h = fm.height();
    // Each line is given h + 1 pixels, so three lines of a 16-pixel font take 51 pixels.
    const int H = static_cast<int>(lines.size()) * (h + 1);

    const int nLow = m_nType & 0x0F;
    m_nButtons = 0;
    // A low nibble beyond the six rows hides every button and makes Cancel the default answer.
    if (nLow < static_cast<int>(std::size(kRows))) {
        const ButtonRow& row = kRows[nLow];
        for (int i = 0; i < 3; ++i) {
            m_nAnswers[i] = row.nAnswer[i];
            if (row.pszText[i]) {
                m_pButtons[i]->setText(QString::fromUtf8(row.pszText[i]));
                ++m_nButtons;
            }
            m_pButtons[i]->setVisible(row.pszText[i] != nullptr);
        }
        m_nDefaultAnswer = row.nDefault;
    } else {
        for (QPushButton* b : m_pButtons) b->setVisible(false);
        m_nDefaultAnswer = kIdCancel;
    }
    // The answer starts as the default, so a box that is never ended through End reports the
    // default.
    m_nAnswer = m_nDefaultAnswer;

    m_nPictureId = PictureForType(m_nType);
    CPngImage picture;
    if (picture.LoadPng(m_nPictureId)) m_pPicture->setPixmap(QPixmap::fromImage(picture.Image()));

    const int c = CaptionHeight();
    const int n = m_nButtons;
    // The width is the larger of the button row (each button plus a 20-pixel gap, plus 20) and the
    // text plus 108 pixels for the picture column. For example, two 60-pixel buttons and 200-pixel
    // text give max(180, 308) = 308.
    const int w = qMax(n * (bw + 20) + 20, W + 108);
    // The text area is at least as tall as the 48-pixel picture.
    const int t = qMax(H, 48);
    const int height = c + t + bh + 60;
    setFixedSize(w, height);
    LayoutCaption();
    m_pPicture->setGeometry(20, c + 20, 48, 48);
    // The text is centred horizontally in the space to the right of x = 88 and vertically within
    // the text area.
    m_pText->setGeometry(88 + (w - W - 88) / 2, c + (t - H) / 2 + 20, W, H);
    m_pText->setText(m_strText);
    // Centres the buttons with 20-pixel gaps. With w 308, two buttons and bw 60: (308 - 160 + 20)
    // / 2 = 84, giving buttons at 84 and 164 and equal 84-pixel margins.
    int x = (w - n * (bw + 20) + 20) / 2;
    for (QPushButton* b : m_pButtons) {
        if (b->isHidden()) continue;
        b->move(x, height - bh - 20);
        x += bw + 20;
    }
}

void CMessageBoxDlg::showEvent(QShowEvent* event) {
    // Centred over the asking window's client area, or over the screen.
    QRect area;
    // The owner is used only while it is visible, otherwise the primary screen's free area; with
    // neither, the box keeps its current position.
    if (m_pOwner && m_pOwner->isVisible()) {
        area = QRect(m_pOwner->mapToGlobal(QPoint(0, 0)), m_pOwner->size());
    } else if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        area = pScreen->availableGeometry();
    }
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
    CSkinDialog::showEvent(event);
    // A type without buttons cannot be answered: it closes at once with Cancel.
    if (m_nButtons == 0) QTimer::singleShot(0, this, [this] { End(kIdCancel); });
}

void CMessageBoxDlg::End(int nAnswer) {
    m_nAnswer = nAnswer;
    done(nAnswer);
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, int nType) {
    // The box is the owner's child: an owner destroyed while the box waits (closed by a timer or
    // a worker's message) takes the box with it, which counts as closing it without a button.
    QPointer<CMessageBoxDlg> pBox = new CMessageBoxDlg(owner, text, caption, nType);
    // The default answer is read before exec because the box may no longer exist afterwards.
    const int nDefault = pBox->DefaultAnswer();
    pBox->exec();
    // The QPointer becomes null when the box was destroyed during exec, for example together with
    // its owner; the default answer is then returned.
    if (!pBox) return nDefault;
    const int nAnswer = pBox->Answer();
    // Deleted explicitly; as the owner's child it would otherwise live as long as the owner.
    delete pBox.data();
    return nAnswer;
}

}  // namespace hk
