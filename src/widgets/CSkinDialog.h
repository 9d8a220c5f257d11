#pragma once
// The frame every dialog of the program shares: no system caption, a green caption band with
// the title, an image close button (3) at its right end, a window that moves when its free
// surface is dragged, and one of two flat colour schemes.

#include <QDialog>
#include <QPoint>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;

namespace hk {

class CButtonST;

class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    enum class Scheme { White, LightGreen };

    static constexpr int kCaptionBandId = 1054;
    static constexpr int kCloseButtonId = 3;

    // sizeDlu: the template's size in dialog units.
    CSkinDialog(QWidget* parent, QSize sizeDlu, const QString& title, Scheme scheme = Scheme::White);

    void SetTitle(const QString& title);
    QString Title() const { return m_strTitle; }
    Scheme GetScheme() const { return m_scheme; }
    QColor BackgroundColor() const;

    QWidget* CaptionBand() const { return m_pBand; }
    CButtonST* CloseButton() const { return m_pClose; }

    // The OK- and Cancel-type colours of this dialog's scheme, with the icon (170 or 171).
    void StyleActionButton(CButtonST* pButton, int nIconId) const;
    static void StyleCloseButton(CButtonST* pButton);

    // Child controls placed in template units, named by their control id.
    QLabel* AddStatic(int nId, const QString& text, QRect rectDlu);
    CButtonST* AddButton(int nId, const QString& text, int nIconId, QRect rectDlu);
    QCheckBox* AddCheckBox(int nId, const QString& text, QRect rectDlu);
    QFrame* AddSeparator(int nId, QRect rectDlu);

    // The caption band's height in pixels.
    static int CaptionHeight();

protected:
    // Enter runs OnOK; Esc, button 2 and the close button run OnCancel.
    virtual void OnOK() { accept(); }
    virtual void OnCancel() { reject(); }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Places the band and the close button along the current width.
    void LayoutCaption();
    // Gives static texts and check boxes the scheme's colours (links keep their own).
    void ApplySchemeColors();

private:
    QString m_strTitle;
    Scheme m_scheme;
    QWidget* m_pBand = nullptr;
    CButtonST* m_pClose = nullptr;
    bool m_bDragging = false;
    QPoint m_ptDragOffset;
};

}  // namespace hk
