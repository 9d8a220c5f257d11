#pragma once
// A picture loaded from the program's PNG resources and drawn into a rectangle: alpha-blended
// when it has an alpha channel, with a transparent colour when one is set, stretched otherwise.

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

namespace hk {

class CPngImage {
public:
    // Loads PNG resource nId as a 32-bit image with alpha. The image is emptied first; a missing
    // resource leaves it empty and returns 0, success returns 1.
    int LoadPng(int nId);
    // Takes a ready image (for pictures that do not come from the resource table).
    void SetImage(const QImage& image);
    void Clear();

    bool IsNull() const { return m_image.isNull(); }
    const QImage& Image() const { return m_image; }
    QSize Size() const { return m_image.size(); }

    void SetTransparentColor(const QColor& color) { m_crTransparent = color; }

    // Draws into target; an empty image draws nothing.
    void Draw(QPainter& painter, const QRect& target) const;

private:
    QImage m_image;
    QColor m_crTransparent;  // invalid: none
};

}  // namespace hk
