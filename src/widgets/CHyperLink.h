#pragma once
// A static text that opens a web address in the user's browser when clicked.

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QString>

namespace hk {

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* parent = nullptr);
    CHyperLink(int nId, const QString& text, QWidget* parent);

    // Sets the address, resizes the control to its text and updates the tooltip.
    void SetURL(const QString& url);
    QString GetURL() const { return m_strUrl; }
    void SetUnderline(bool bUnderline = true);
    void SetLinkCursor(const QCursor& cursor);
    void SetAutoSize(bool bAutoSize = true) { m_bAdjustToFit = bAutoSize; }
    void SetVisited(bool bVisited = true);
    bool GetVisited() const { return m_bVisited; }

    QColor LinkColor() const { return m_crLink; }
    QColor VisitedColor() const { return m_crVisited; }
    QColor HoverColor() const;
    // The colour the text is drawn in now.
    QColor CurrentColor() const;

    // Opens the address as a click does; true on success (the link is then visited). A failure
    // beeps and reports OpenFailed with the full message text.
    bool Open();

    // The reason text for an opener error number.
    static QString ErrorText(int nError);

signals:
    // "Unable to open hyperlink:\n\n" and the reason; the owner shows it in a warning box.
    void OpenFailed(const QString& message);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void UpdateLook();
    void AdjustToText();

    QString m_strUrl;
    QColor m_crLink{0, 0, 238};
    QColor m_crVisited{85, 26, 139};
    bool m_bUnderline = true;
    bool m_bAdjustToFit = true;
    bool m_bVisited = false;
    bool m_bOverControl = false;
};

}  // namespace hk
