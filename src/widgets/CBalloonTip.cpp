#include "widgets/CBalloonTip.h"

#include "widgets/HkResources.h"
#include "widgets/SkinStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimerEvent>

namespace hk {

CBalloonTip* CBalloonTip::s_pShown = nullptr;

namespace {

constexpr int kMargin = 8;
const QColor kFill{251, 250, 253};
const QColor kTitle{27, 64, 178};

QFont BalloonFont(bool bBold) { return skin::NamedFont(QStringLiteral("MS Sans Serif"), 9, bBold); }

// The text's length as a narrow (GBK) string: a character outside ASCII takes two bytes, and a
// Chinese character is about two average characters wide on screen, so the estimate holds.
int NarrowLength(const QString& text) {
    int n = 0;
    for (QChar ch : text) n += ch.unicode() < 0x80 ? 1 : 2;
    return n;
}

}  // namespace

QRect CBalloonTip::Geometry(QPoint anchor, const QRect& anchorRect, int nCharWidth, int nLineHeight,
                            const QString& text) {
    const int nTextWidth = nCharWidth * NarrowLength(text);
    const int nExtraLines = anchorRect.width() > 0 ? nTextWidth / anchorRect.width() : 0;
    int nLeft;
    int nRight;
    if (nExtraLines > 0) {
        nLeft = anchor.x() - anchorRect.width() / 2;
        nRight = nLeft + anchorRect.width();
    } else {
        nLeft = anchor.x() - nTextWidth / 2;
        nRight = anchor.x() + static_cast<int>(0.7 * nTextWidth);
    }
    const int nHeight = nLineHeight * (nExtraLines + 7);
    return QRect(QPoint(nLeft, anchor.y() - nHeight), QPoint(nRight, anchor.y()));
}

CBalloonTip* CBalloonTip::Show(QPoint anchor, const QRect& anchorRect, int nCharWidth, int nLineHeight,
                               const QString& text) {
    if (s_pShown) return nullptr;
    const QRect geometry = Geometry(anchor, anchorRect, nCharWidth, nLineHeight, text);
    auto* pTip = new CBalloonTip(text, geometry, anchor, nLineHeight);
    s_pShown = pTip;
    pTip->show();
    pTip->raise();
    pTip->m_timer.start(kShowMs, pTip);
    return pTip;
}

CBalloonTip::CBalloonTip(const QString& text, const QRect& geometry, QPoint anchor, int nLineHeight)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_strText(text) {
    setObjectName(QStringLiteral("CBalloonTip"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(geometry);
    BuildShape(anchor - geometry.topLeft(), qBound(6, nLineHeight, 16));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) close();
    });
}

CBalloonTip::~CBalloonTip() {
    if (s_pShown == this) s_pShown = nullptr;
}

void CBalloonTip::BuildShape(QPoint anchorLocal, int nPointerHeight) {
    const int w = width();
    const int h = height();
    m_body = QRect(0, 0, w - 1, qMax(1, h - nPointerHeight - 1));
    QPainterPath body;
    body.addRoundedRect(QRectF(m_body), 8, 8);
    // The pointer leaves the body's lower edge and ends at the anchor point.
    const int nTipX = qBound(0, anchorLocal.x(), w - 1);
    const int nBaseLeft = qBound(10, nTipX + 4, qMax(10, w - 26));
    QPainterPath pointer;
    pointer.moveTo(nBaseLeft, m_body.bottom() - 2);
    pointer.lineTo(nBaseLeft + 14, m_body.bottom() - 2);
    pointer.lineTo(nTipX, h - 1);
    pointer.closeSubpath();
    m_shape = body.united(pointer).simplified();
    setMask(QRegion(m_shape.toFillPolygon().toPolygon()));
}

void CBalloonTip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(m_shape, kFill);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(m_shape);

    const QImage icon = LoadResourceImage(ResKind::Png, res::kPngMsgInfo, QSize(16, 16));
    p.drawImage(QPoint(kMargin, kMargin), icon);

    const QFont bold = BalloonFont(true);
    p.setFont(bold);
    p.setPen(kTitle);
    p.drawText(QRect(kMargin + 22, kMargin, m_body.width() - kMargin * 2 - 22, 16),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("提示"));

    const QFont regular = BalloonFont(false);
    p.setFont(regular);
    p.setPen(Qt::black);
    const QRect textRect(kMargin, kMargin + 22, m_body.width() - kMargin * 2, m_body.height() - kMargin * 2 - 22);
    const bool bFits = QFontMetrics(regular).horizontalAdvance(m_strText) <= textRect.width();
    p.drawText(textRect, bFits ? (Qt::AlignHCenter | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
               m_strText);
}

void CBalloonTip::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId()) {
        m_timer.stop();
        close();
        return;
    }
    QWidget::timerEvent(event);
}

void CBalloonTip::mousePressEvent(QMouseEvent* event) {
    // Any click on the balloon (a right click, or one that would activate it) closes it.
    event->accept();
    close();
}

void CBalloonTip::closeEvent(QCloseEvent* event) {
    // A closed balloon no longer counts as shown, even before its deferred delete runs, so the
    // next request right after a close is not dropped.
    if (s_pShown == this) s_pShown = nullptr;
    m_timer.stop();
    QWidget::closeEvent(event);
}

void CBalloonTip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // It is never activated on purpose; losing an activation it got anyway closes it.
        if (isActiveWindow())
            m_bWasActive = true;
        else if (m_bWasActive)
            close();
    }
    QWidget::changeEvent(event);
}

}  // namespace hk
