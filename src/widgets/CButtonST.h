#pragma once
// The program's push button: flat and self-drawn, with an icon beside or above its caption, its
// own colours and icon while the mouse is over it, a check-box mode and an optional menu.

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QSize>
#include <QString>

class QMenu;

namespace hk {

class CButtonST : public QPushButton {
    Q_OBJECT
public:
    enum {
        BTNST_COLOR_BK_IN = 0,
        BTNST_COLOR_FG_IN,
        BTNST_COLOR_BK_OUT,
        BTNST_COLOR_FG_OUT,
        BTNST_COLOR_BK_FOCUS,
        BTNST_COLOR_FG_FOCUS,
        BTNST_MAX_COLORS
    };
    enum Align { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1 };

    explicit CButtonST(QWidget* parent = nullptr);
    // A button with its control id as object name and a caption.
    CButtonST(int nId, const QString& text, QWidget* parent);

    // Icons by resource id: the first while the mouse is over the button (or checked), the second
    // otherwise; a second id of 0 reuses the first. False when an id names no icon.
    bool SetIcon(int nIconIn, int nIconOut = 0);
    void SetIcon(const QIcon& iconIn, QSize sizeIn, const QIcon& iconOut = QIcon(), QSize sizeOut = QSize());

    bool SetColor(int nIndex, const QColor& color, bool bRepaint = true);
    QColor GetColor(int nIndex) const;
    void SetDefaultColors(bool bRepaint = true);

    void DrawBorder(bool bEnable = true, bool bRepaint = true);
    void SetAlign(Align align, bool bRepaint = true);
    void SetFlat(bool bFlat = true, bool bRepaint = true);
    void SetAlwaysTrack(bool bAlwaysTrack = true);
    void SetPressedOffset(QPoint offset) { m_ptPressedOffset = offset; }
    void SetImageOrigin(QPoint origin) { m_ptImageOrigin = origin; }

    // Check-box mode: a click toggles the check state (0 or 1).
    void SetCheckBoxMode(bool bCheckBox = true);
    bool IsCheckBox() const { return isCheckable(); }
    void SetCheck(int nCheck, bool bRepaint = true);  // any non-zero state ticks the box
    int GetCheck() const { return isChecked() ? 1 : 0; }

    // A click shows the menu's first submenu (or the menu itself when it has none) below the
    // button; the chosen action's data() is posted as MenuCommand. The menu is not owned.
    void SetMenu(QMenu* pMenu);
    // A click opens this address in the browser (through OpenUrl).
    void SetURL(const QString& url) { m_strUrl = url; }

    bool IsHovered() const { return m_bMouseOnButton; }
    // Where the icon is drawn in the current state (empty without an icon).
    QRect IconRect() const;

    QSize sizeHint() const override;

signals:
    void MenuCommand(int nCommand);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnClicked();
    void TrackMouse(bool bInside);
    void CancelHover();
    bool PaintsPressed() const;
    QColor DefaultColor(int nIndex) const;
    void Layout(QRect* pIcon, QRect* pText) const;

    QIcon m_iconIn;
    QIcon m_iconOut;
    QSize m_sizeIn;
    QSize m_sizeOut;
    QColor m_crColors[BTNST_MAX_COLORS];
    bool m_bColorSet[BTNST_MAX_COLORS] = {};
    bool m_bIsFlat = true;
    bool m_bAlwaysTrack = true;
    bool m_bDrawBorder = true;
    bool m_bMouseOnButton = false;
    bool m_bMenuOpen = false;
    Align m_align = ST_ALIGN_HORIZ;
    QPoint m_ptPressedOffset{1, 1};
    QPoint m_ptImageOrigin{3, 3};
    QMenu* m_pMenu = nullptr;
    QString m_strUrl;
};

}  // namespace hk
