/*
 * Builds a frameless QDialog whose top strip is a painted caption-band child, with an image close
 * button laid over the band's right end. Child controls are placed from dialog-unit rectangles
 * converted by skin::Dlu*. The constructor creates both caption children and lays them out,
 * resizeEvent lays them out again, and showEvent recolours labels and check boxes just before
 * display, so controls added after construction still get the scheme. Enter, Esc, the close button
 * and window-manager close requests end in the virtual OnOK or OnCancel. A left press on the free
 * surface moves the window, through the window system when it can, otherwise by tracking
 * m_bDragging and m_ptDragOffset across press, move and release.
 */
#include "widgets/CSkinDialog.h"

#include "widgets/CButtonST.h"
#include "widgets/HkResources.h"
#include "widgets/SkinStyle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace hk {

namespace {

// The band: paints the green strip and the title; mouse presses fall through to the dialog, so
// the band drags the window like the rest of the surface.
class CCaptionBand : public QWidget {
public:
    // The band gets the same id-based object name that the Add* helpers give other children.
    // Because it ignores the mouse, presses over it reach CSkinDialog::mousePressEvent and start a
    // window drag.
    explicit CCaptionBand(CSkinDialog* pDlg) : QWidget(pDlg), m_pDlg(pDlg) {
        setObjectName(QString::number(CSkinDialog::kCaptionBandId));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), skin::kCaptionBand);
        p.setFont(skin::CaptionFont());
        p.setPen(Qt::white);
        // The 8 and 4 pixel inset leaves a left and top margin. The title is read from the dialog
        // on every paint, so SetTitle only has to call update().
        p.drawText(rect().adjusted(8, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_pDlg->Title());
    }

private:
    CSkinDialog* m_pDlg;
};

}  // namespace

// 17 vertical units through DluY: (17*13+4)/8 = 225/8 = 28 pixels.
int CSkinDialog::CaptionHeight() { return skin::DluY(17); }

CSkinDialog::CSkinDialog(QWidget* parent, QSize sizeDlu, const QString& title, Scheme scheme)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_strTitle(title), m_scheme(scheme) {
    setWindowTitle(title);
    setFont(skin::DialogFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, BackgroundColor());
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // The size is fixed from template units; for example, a width of 200 units gives (200*6+2)/4 =
    // 300 pixels.
    setFixedSize(skin::DluX(sizeDlu.width()), skin::DluY(sizeDlu.height()));

    m_pBand = new CCaptionBand(this);
    m_pClose = new CButtonST(kCloseButtonId, QString(), this);
    StyleCloseButton(m_pClose);
    // The close button never takes keyboard focus away from the dialog's own controls.
    m_pClose->setFocusPolicy(Qt::NoFocus);
    connect(m_pClose, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    // This runs once here for the fixed size, and resizeEvent repeats it.
    LayoutCaption();
}

QColor CSkinDialog::BackgroundColor() const {
    return m_scheme == Scheme::LightGreen ? skin::kLightGreen : skin::kWhite;
}

void CSkinDialog::SetTitle(const QString& title) {
    m_strTitle = title;
    setWindowTitle(title);
    m_pBand->update();
}

void CSkinDialog::StyleCloseButton(CButtonST* pButton) {
    pButton->SetIcon(res::kIconCloseHover, res::kIconClose);
    pButton->DrawBorder(false);
    // All three background states get the band's green, so the button blends into the caption band
    // whether hovered, left or focused.
    for (int i : {CButtonST::BTNST_COLOR_BK_IN, CButtonST::BTNST_COLOR_BK_OUT, CButtonST::BTNST_COLOR_BK_FOCUS})
        pButton->SetColor(i, skin::kCaptionBand);
}

void CSkinDialog::StyleActionButton(CButtonST* pButton, int nIconId) const {
    pButton->SetIcon(nIconId, nIconId);
    // The resting and focused backgrounds match the scheme so the button looks flat; the hover
    // state fills with the static-text green and turns the text white.
    const QColor bkOut = BackgroundColor();
    pButton->SetColor(CButtonST::BTNST_COLOR_BK_IN, skin::kStaticText);
    pButton->SetColor(CButtonST::BTNST_COLOR_BK_OUT, bkOut);
    pButton->SetColor(CButtonST::BTNST_COLOR_BK_FOCUS, bkOut);
    pButton->SetColor(CButtonST::BTNST_COLOR_FG_IN, Qt::white);
    pButton->SetColor(CButtonST::BTNST_COLOR_FG_OUT, skin::kStaticText);
    pButton->SetColor(CButtonST::BTNST_COLOR_FG_FOCUS, skin::kStaticText);
}

QLabel* CSkinDialog::AddStatic(int nId, const QString& text, QRect rectDlu) {
    auto* pLabel = new QLabel(text, this);
    pLabel->setObjectName(QString::number(nId));
    pLabel->setGeometry(skin::DluRect(rectDlu.x(), rectDlu.y(), rectDlu.width(), rectDlu.height()));
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return pLabel;
}

CButtonST* CSkinDialog::AddButton(int nId, const QString& text, int nIconId, QRect rectDlu) {
    auto* pButton = new CButtonST(nId, text, this);
    pButton->setGeometry(skin::DluRect(rectDlu.x(), rectDlu.y(), rectDlu.width(), rectDlu.height()));
    // An icon id of 0 skips the styling and leaves the button with CButtonST's own colours.
    if (nIconId) StyleActionButton(pButton, nIconId);
    return pButton;
}

QCheckBox* CSkinDialog::AddCheckBox(int nId, const QString& text, QRect rectDlu) {
    auto* pBox = new QCheckBox(text, this);
    pBox->setObjectName(QString::number(nId));
    pBox->setGeometry(skin::DluRect(rectDlu.x(), rectDlu.y(), rectDlu.width(), rectDlu.height()));
    return pBox;
}

QFrame* CSkinDialog::AddSeparator(int nId, QRect rectDlu) {
    auto* pLine = new QFrame(this);
    pLine->setObjectName(QString::number(nId));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    const QRect r = skin::DluRect(rectDlu.x(), rectDlu.y(), rectDlu.width(), rectDlu.height());
    // The line is at least 2 pixels high so the sunken frame's two tones both show; a height of 0
    // units still gives a visible line.
    pLine->setGeometry(r.x(), r.y(), r.width(), qMax(2, r.height()));
    return pLine;
}

void CSkinDialog::LayoutCaption() {
    const int c = CaptionHeight();
    m_pBand->setGeometry(0, 0, width(), c);
    const QSize closeSize(skin::DluX(17), skin::DluY(16));
    m_pClose->setGeometry(width() - closeSize.width(), 0, closeSize.width(), closeSize.height());
    // Lowering the band puts it under any child control placed in the caption area. Raising the
    // close button keeps it on top of everything, so it stays clickable.
    m_pBand->lower();
    m_pClose->raise();
}

void CSkinDialog::ApplySchemeColors() {
    const QColor bk = BackgroundColor();
    const auto apply = [&](QWidget* w) {
        // A widget whose hkOwnColors property is true keeps its palette untouched.
        if (w->property("hkOwnColors").toBool()) return;
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, skin::kStaticText);
        pal.setColor(QPalette::Window, bk);
        w->setPalette(pal);
    };
    // findChildren searches all descendants, so labels and check boxes inside nested containers
    // are recoloured too.
    for (QLabel* pLabel : findChildren<QLabel*>()) apply(pLabel);
    for (QCheckBox* pBox : findChildren<QCheckBox*>()) apply(pBox);
}

void CSkinDialog::showEvent(QShowEvent* event) {
    ApplySchemeColors();
    QDialog::showEvent(event);
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The base class runs first so that width() already reports the new size when the caption is
    // laid out.
    LayoutCaption();
}

void CSkinDialog::keyPressEvent(QKeyEvent* event) {
    // Only bare keys and the keypad Enter are intercepted; with Ctrl, Shift or Alt held, the key
    // goes to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OnOK();
                // Returning without calling the base class keeps QDialog's own default-button and
                // Escape handling from acting a second time.
                return;
            case Qt::Key_Escape:
                OnCancel();
                return;
            default: break;
        }
    }
    QDialog::keyPressEvent(event);
}

void CSkinDialog::closeEvent(QCloseEvent* event) {
    // Closing from outside (window manager, Alt+F4) is a cancel as well.
    if (isVisible()) {
        // While the dialog is showing, the close request is refused and turned into OnCancel,
        // which closes through reject(). An OnCancel override that keeps the dialog open therefore
        // also survives a window-manager close.
        event->ignore();
        OnCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void CSkinDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // A press on the free surface moves the window as a press on a caption would: the window
    // manager's move when it offers one, else we follow the mouse ourselves.
    if (QWindow* pWindow = windowHandle(); pWindow && pWindow->startSystemMove()) {
        event->accept();
        return;
    }
    // This fallback is reached when there is no window handle or startSystemMove reports that no
    // interactive move is offered.
    m_bDragging = true;
    // Example: a cursor at (500,300) over a frame whose corner is at (400,250) gives an offset of
    // (100,50). Each move then places the frame at the cursor minus (100,50).
    m_ptDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
    // Also requiring the left button to be held stops a drag whose release never arrived from
    // following plain hovering.
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_ptDragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging && event->button() == Qt::LeftButton) {
        // Only the fallback drag sets this flag; a window-system move never does, so its release
        // goes straight to QDialog.
        m_bDragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

}  // namespace hk
