#pragma once
// Small helpers for the widget tests: simulated mouse entry and exit, and pixel counting.

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

namespace hk::test {

inline void SendEnter(QWidget* w) {
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QEnterEvent enter(local, w->mapTo(w->window(), local), w->mapToGlobal(local));
    QApplication::sendEvent(w, &enter);
}

inline void SendLeave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

inline QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels inside rect within nTolerance of this colour in every channel (text is anti-aliased,
// so few of its pixels have exactly the pen's colour).
inline int CountColor(const QImage& img, const QRect& rect, QColor color, int nTolerance = 48) {
    int n = 0;
    const QRect r = rect.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(img.pixel(x, y));
            if (qAbs(c.red() - color.red()) <= nTolerance && qAbs(c.green() - color.green()) <= nTolerance &&
                qAbs(c.blue() - color.blue()) <= nTolerance)
                ++n;
        }
    return n;
}

}  // namespace hk::test
