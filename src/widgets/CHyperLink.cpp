/*
 * A QLabel that acts as a link. UpdateLook sets its colour through the palette's WindowText,
 * choosing the hover highlight, the visited colour or the link colour, and sets its font's
 * underline. A left-button release inside the label calls Open, which passes the address to
 * OpenUrl and treats a result above 32 as success. On success the link is marked visited;
 * otherwise it beeps and emits OpenFailed with ErrorText's message. When auto-size is on,
 * AdjustToText resizes the label to its text.
 */
#include "widgets/CHyperLink.h"

#include "widgets/UrlOpener.h"

#include <QApplication>
#include <QMouseEvent>

namespace hk {

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
    // The skinned dialogs colour static texts; a link keeps its own colours.
    setProperty("hkOwnColors", true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    // Applies the default colour and underline before the first paint.
    UpdateLook();
}

CHyperLink::CHyperLink(int nId, const QString& text, QWidget* parent) : CHyperLink(parent) {
    setObjectName(QString::number(nId));
    setText(text);
}

void CHyperLink::SetURL(const QString& url) {
    m_strUrl = url;
    setToolTip(url);
    // Refits the label only when auto-size is on.
    AdjustToText();
}

void CHyperLink::SetUnderline(bool bUnderline) {
    m_bUnderline = bUnderline;
    UpdateLook();
    AdjustToText();
}

void CHyperLink::SetLinkCursor(const QCursor& cursor) { setCursor(cursor); }

void CHyperLink::SetVisited(bool bVisited) {
    m_bVisited = bVisited;
    UpdateLook();
}

QColor CHyperLink::HoverColor() const { return QApplication::palette().color(QPalette::Highlight); }

QColor CHyperLink::CurrentColor() const {
    // Hover wins over visited, so a visited link under the mouse is drawn in the highlight colour.
    if (m_bOverControl) return HoverColor();
    return m_bVisited ? m_crVisited : m_crLink;
}

void CHyperLink::UpdateLook() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, CurrentColor());
    setPalette(pal);
    QFont f = font();
    f.setUnderline(m_bUnderline);
    setFont(f);
    update();
}

void CHyperLink::AdjustToText() {
    if (!m_bAdjustToFit) return;
    // The position is saved and restored around adjustSize so that only the size changes.
    const QPoint topLeft = pos();
    adjustSize();
    move(topLeft);
}

QString CHyperLink::ErrorText(int nError) {
    switch (nError) {
        case 0: return QStringLiteral("The operating system is out\nof memory or resources.");
        case 2: return QStringLiteral("The specified file was not found.");
        case 3: return QStringLiteral("The specified path was not found.");
        case 5: return QStringLiteral("The operating system denied\naccess to the specified file.");
        case 8: return QStringLiteral("There was not enough memory to complete the operation.");
        case 11: return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        case 26: return QStringLiteral("A sharing violation occurred. ");
        case 27: return QStringLiteral("The filename association is\nincomplete or invalid.");
        case 28: return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
        case 29: return QStringLiteral("The DDE transaction failed.");
        case 30:
            return QStringLiteral(
                "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
        case 31: return QStringLiteral("There is no application associated\nwith the given filename extension.");
        case 32: return QStringLiteral("The specified dynamic-link library was not found.");
        // Numbers not listed here, such as 7, give "Unknown Error (7) occurred."
        default: return QStringLiteral("Unknown Error (%1) occurred.").arg(nError);
    }
}

bool CHyperLink::Open() {
    const int nResult = OpenUrl(QUrl(m_strUrl));
    // A result of 32 or lower counts as a failure and is passed to ErrorText.
    if (nResult > 32) {
        SetVisited(true);
        return true;
    }
    QApplication::beep();
    emit OpenFailed(QStringLiteral("Unable to open hyperlink:\n\n") + ErrorText(nResult));
    return false;
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    m_bOverControl = true;
    UpdateLook();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    m_bOverControl = false;
    UpdateLook();
    QLabel::leaveEvent(event);
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
    // Taken here so that a click on the link does not start a drag of the dialog.
    event->accept();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the label cancels the click, as a button does.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Open();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace hk
