/*
 * A QPushButton that draws itself. paintEvent picks one of six colour slots from the hover,
 * pressed and focus state, draws an optional border, then asks Layout where the in or out icon and
 * the caption go, shifting both while pressed. The hover flag is set by TrackMouse from enter and
 * move events, only on flat buttons, and cleared by CancelHover on leave, on disable or after a
 * menu closes. Clicks reach OnClicked, which does nothing in check-box mode, otherwise runs the
 * menu or opens the address. Each colour slot records whether the program chose it, so palette
 * changes refresh only the defaults.
 */
#include "widgets/CButtonST.h"

#include "widgets/HkResources.h"
#include "widgets/UrlOpener.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <qdrawutil.h>

namespace hk {

// Mouse tracking delivers moves with no button held, which TrackMouse needs to light the button;
// colours start as palette defaults with no slot marked as chosen.
CButtonST::CButtonST(QWidget* parent) : QPushButton(parent) {
    // Enter belongs to the dialog (its OK handling), not to whichever button has the focus.
    setAutoDefault(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    SetDefaultColors(false);
    connect(this, &QAbstractButton::clicked, this, &CButtonST::OnClicked);
}

// The id becomes the object name in decimal, for example 1001 gives "1001".
CButtonST::CButtonST(int nId, const QString& text, QWidget* parent) : CButtonST(parent) {
    setObjectName(QString::number(nId));
    setText(text);
}

// Sizes come from ResourceSize, so each icon is drawn at its resource's size; an out id of 0
// passes a null icon, which the other overload turns into a copy of the in icon.
bool CButtonST::SetIcon(int nIconIn, int nIconOut) {
    const QIcon in = LoadIconResource(nIconIn);
    const QIcon out = nIconOut ? LoadIconResource(nIconOut) : QIcon();
    SetIcon(in, ResourceSize(ResKind::Icon, nIconIn), out,
            nIconOut ? ResourceSize(ResKind::Icon, nIconOut) : QSize());
    return !in.isNull() && (nIconOut == 0 || !out.isNull());
}

// A null in icon clears its size, and Layout places an icon only for a valid, non-empty size;
// updateGeometry is needed because sizeHint reads m_sizeOut.
void CButtonST::SetIcon(const QIcon& iconIn, QSize sizeIn, const QIcon& iconOut, QSize sizeOut) {
    m_iconIn = iconIn;
    m_sizeIn = iconIn.isNull() ? QSize() : sizeIn;
    if (iconOut.isNull()) {
        m_iconOut = m_iconIn;
        m_sizeOut = m_sizeIn;
    } else {
        m_iconOut = iconOut;
        m_sizeOut = sizeOut;
    }
    updateGeometry();
    update();
}

// Slots alternate background and foreground in enum order, so slot 4 (BK_FOCUS) gets the Button
// colour and slot 5 gets ButtonText.
QColor CButtonST::DefaultColor(int nIndex) const {
    const QPalette pal = QApplication::palette(this);
    return (nIndex % 2 == 0) ? pal.color(QPalette::Button) : pal.color(QPalette::ButtonText);
}

// An index outside 0..5 changes nothing and returns false; a stored slot is marked so later
// palette changes leave it alone.
bool CButtonST::SetColor(int nIndex, const QColor& color, bool bRepaint) {
    if (nIndex < 0 || nIndex >= BTNST_MAX_COLORS) return false;
    m_crColors[nIndex] = color;
    m_bColorSet[nIndex] = true;
    if (bRepaint) update();
    return true;
}

QColor CButtonST::GetColor(int nIndex) const {
    return (nIndex >= 0 && nIndex < BTNST_MAX_COLORS) ? m_crColors[nIndex] : QColor();
}

// Clearing the chosen flags lets later palette changes update every slot again.
void CButtonST::SetDefaultColors(bool bRepaint) {
    for (int i = 0; i < BTNST_MAX_COLORS; ++i) {
        m_crColors[i] = DefaultColor(i);
        m_bColorSet[i] = false;
    }
    if (bRepaint) update();
}

void CButtonST::DrawBorder(bool bEnable, bool bRepaint) {
    m_bDrawBorder = bEnable;
    if (bRepaint) update();
}

void CButtonST::SetAlign(Align align, bool bRepaint) {
    m_align = align;
    updateGeometry();
    if (bRepaint) update();
}

// TrackMouse ignores non-flat buttons, so any hover left from flat mode is dropped here; the
// repaint still depends on bRepaint.
void CButtonST::SetFlat(bool bFlat, bool bRepaint) {
    m_bIsFlat = bFlat;
    if (!bFlat) m_bMouseOnButton = false;
    if (bRepaint) update();
}

void CButtonST::SetAlwaysTrack(bool bAlwaysTrack) { m_bAlwaysTrack = bAlwaysTrack; }

void CButtonST::SetCheckBoxMode(bool bCheckBox) {
    setCheckable(bCheckBox);
    update();
}

// Does nothing unless the button is checkable.
void CButtonST::SetCheck(int nCheck, bool bRepaint) {
    if (!isCheckable()) return;
    // Ticked and indeterminate both read back as 1; no click notification, as for the system's
    // set-check message.
    const QSignalBlocker block(this);
    setChecked(nCheck != 0);
    if (bRepaint) update();
}

void CButtonST::SetMenu(QMenu* pMenu) { m_pMenu = pMenu; }

void CButtonST::OnClicked() {
    // Check-box toggling is done by QAbstractButton before this runs.
    if (isCheckable()) return;
    // The first action that has a submenu is shown instead of the whole menu.
    if (m_pMenu) {
        QMenu* pShown = m_pMenu;
        const auto actions = m_pMenu->actions();
        for (QAction* a : actions) {
            if (a->menu()) {
                pShown = a->menu();
                break;
            }
        }
        // exec runs a nested event loop in which the button can be deleted; the guarded pointer
        // detects that before any member is touched.
        QPointer<CButtonST> self(this);
        // While the menu is open the button stays down, and leaveEvent keeps the hover because the
        // menu takes the pointer.
        m_bMenuOpen = true;
        setDown(true);
        QAction* pChosen = pShown->exec(mapToGlobal(rect().bottomLeft()));
        if (!self) return;
        m_bMenuOpen = false;
        setDown(false);
        // Hover is dropped once the menu closes; the next enter or move relights it.
        CancelHover();
        // Actions without data emit nothing; otherwise the data is read as an int.
        if (pChosen && pChosen->data().isValid()) {
            const int nCommand = pChosen->data().toInt();
            // Posted, so the command runs after the click has been delivered everywhere.
            QMetaObject::invokeMethod(this, [this, nCommand] { emit MenuCommand(nCommand); }, Qt::QueuedConnection);
        }
    } else if (!m_strUrl.isEmpty()) {
        // The address is used only when no menu is set.
        OpenUrl(QUrl(m_strUrl));
    }
}

void CButtonST::TrackMouse(bool bInside) {
    if (!m_bIsFlat) return;
    if (!bInside) {
        CancelHover();
        return;
    }
    if (m_bMouseOnButton) return;
    // A disabled button takes no mouse input, so it does not light up either.
    if (!isEnabled()) return;
    // Dragging onto the button with the left button held does not light it up.
    if (QApplication::mouseButtons() & Qt::LeftButton) return;
    // Without always-track, the button lights only while one of the application's windows is
    // active.
    if (!m_bAlwaysTrack && !QApplication::activeWindow()) return;
    m_bMouseOnButton = true;
    update();
}

void CButtonST::CancelHover() {
    if (!m_bMouseOnButton) return;
    m_bMouseOnButton = false;
    update();
}

void CButtonST::enterEvent(QEnterEvent* event) {
    TrackMouse(true);
    QPushButton::enterEvent(event);
}

void CButtonST::leaveEvent(QEvent* event) {
    if (!m_bMenuOpen) CancelHover();
    QPushButton::leaveEvent(event);
}

// Each move rechecks whether the pointer is inside, so moving out clears the hover even before a
// leave event.
void CButtonST::mouseMoveEvent(QMouseEvent* event) {
    TrackMouse(rect().contains(event->position().toPoint()));
    QPushButton::mouseMoveEvent(event);
}

void CButtonST::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // The system's colours changed: defaults follow, colours the program chose stay.
        for (int i = 0; i < BTNST_MAX_COLORS; ++i)
            if (!m_bColorSet[i]) m_crColors[i] = DefaultColor(i);
        // Slots the program chose keep their colours.
        update();
    } else if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button loses its hover highlight at once.
        CancelHover();
    }
    QPushButton::changeEvent(event);
}

// The repaint picks up the focus colour slots, which paintEvent uses when there is no hover and
// the button is not down.
void CButtonST::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    update();
}

void CButtonST::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    update();
}

// A ticked check box is drawn pressed, like a held-down button.
bool CButtonST::PaintsPressed() const { return isDown() || (isCheckable() && isChecked()); }

// With a horizontal layout on an 80x24 client, a 16x16 icon and origin (3,3), the icon lands at
// (3,4) and the text starts at x 19; while pressed both move by the offset, (1,1) by default.
void CButtonST::Layout(QRect* pIcon, QRect* pText) const {
    const QRect client = rect();
    const bool bShowIn = isCheckable() ? PaintsPressed() : m_bMouseOnButton;
    const QSize iconSize = bShowIn ? m_sizeIn : m_sizeOut;
    QRect icon;
    QRect textRect = client;
    if (iconSize.isValid() && !iconSize.isEmpty()) {
        icon = QRect(QPoint(0, 0), iconSize);
        // An icon with no caption is centred in the client area.
        if (text().isEmpty()) {
            icon.moveCenter(client.center());
        } else if (m_align == ST_ALIGN_VERT) {
            icon.moveTo((client.width() - iconSize.width()) / 2, m_ptImageOrigin.y());
            textRect.setTop(icon.bottom() + 1);
        } else {
            icon.moveTo(m_ptImageOrigin.x(), (client.height() - iconSize.height()) / 2);
            textRect.setLeft(icon.right() + 1);
        }
    }
    if (PaintsPressed()) {
        icon.translate(m_ptPressedOffset);
        textRect.translate(m_ptPressedOffset);
    }
    if (pIcon) *pIcon = icon;
    if (pText) *pText = textRect;
}

QRect CButtonST::IconRect() const {
    QRect icon;
    Layout(&icon, nullptr);
    return icon;
}

// Only the out icon's size counts. A 16x16 icon beside a 40x13 caption gives 16+40+16 by
// max(16,13)+8, that is 72x24.
QSize CButtonST::sizeHint() const {
    const QFontMetrics fm(font());
    const QSize textSize = text().isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, text());
    const QSize iconSize = m_sizeOut.isValid() ? m_sizeOut : QSize();
    if (m_align == ST_ALIGN_VERT)
        return QSize(qMax(textSize.width(), iconSize.width()) + 12, iconSize.height() + textSize.height() + 10);
    return QSize(iconSize.width() + textSize.width() + 16, qMax(iconSize.height(), textSize.height()) + 8);
}

void CButtonST::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect client = rect();
    const bool bPressed = PaintsPressed();

    int nBk = BTNST_COLOR_BK_OUT;
    int nFg = BTNST_COLOR_FG_OUT;
    // A checked check box that is neither hovered nor down uses the out colours, though it is
    // drawn pressed.
    if (m_bMouseOnButton || isDown()) {
        nBk = BTNST_COLOR_BK_IN;
        nFg = BTNST_COLOR_FG_IN;
    } else if (hasFocus()) {
        nBk = BTNST_COLOR_BK_FOCUS;
        nFg = BTNST_COLOR_FG_FOCUS;
    }
    p.fillRect(client, m_crColors[nBk]);

    // Non-flat buttons get a full bevel; flat ones get a sunken panel when pressed, a raised one
    // on hover, and nothing otherwise.
    if (m_bDrawBorder) {
        const QPalette& pal = palette();
        if (!m_bIsFlat) {
            qDrawWinButton(&p, client, pal, bPressed);
        } else if (bPressed) {
            qDrawShadePanel(&p, client, pal, true, 1);
        } else if (m_bMouseOnButton) {
            qDrawShadePanel(&p, client, pal, false, 1);
        }
    }

    QRect iconRect;
    QRect textRect;
    Layout(&iconRect, &textRect);
    // In check-box mode the in icon marks the checked or down state; otherwise it marks hover.
    const bool bShowIn = isCheckable() ? bPressed : m_bMouseOnButton;
    const QIcon& icon = bShowIn ? m_iconIn : m_iconOut;
    if (!icon.isNull() && iconRect.isValid())
        icon.paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    if (!text().isEmpty()) {
        p.setFont(font());
        // A disabled caption uses the palette's disabled ButtonText instead of the colour slots.
        p.setPen(isEnabled() ? m_crColors[nFg] : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
}

}  // namespace hk
