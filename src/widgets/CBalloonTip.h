#pragma once
// A small speech balloon pointing at a control, showing a short message for five seconds.
// At most one balloon exists in the process at a time.

#include <QBasicTimer>
#include <QPainterPath>
#include <QString>
#include <QWidget>

namespace hk {

class CBalloonTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerId = 500;
    static constexpr int kShowMs = 5000;

    // anchor: the point the balloon points at (screen coordinates); anchorRect: the control's
    // rectangle on screen; nCharWidth and nLineHeight: its font's average character width and
    // line height. Returns the new balloon, or nullptr when one is already shown (the message is
    // then dropped). The balloon deletes itself when it closes.
    static CBalloonTip* Show(QPoint anchor, const QRect& anchorRect, int nCharWidth, int nLineHeight,
                             const QString& text);

    static bool IsShown() { return s_pShown != nullptr; }
    static CBalloonTip* Current() { return s_pShown; }

    // The balloon's screen rectangle for the given request (pointer included).
    static QRect Geometry(QPoint anchor, const QRect& anchorRect, int nCharWidth, int nLineHeight,
                          const QString& text);

    QString Text() const { return m_strText; }

    ~CBalloonTip() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CBalloonTip(const QString& text, const QRect& geometry, QPoint anchor, int nLineHeight);
    void BuildShape(QPoint anchorLocal, int nPointerHeight);

    static CBalloonTip* s_pShown;

    QString m_strText;
    QPainterPath m_shape;
    QRect m_body;
    QBasicTimer m_timer;
    bool m_bWasActive = false;
};

}  // namespace hk
