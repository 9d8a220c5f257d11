/*
 * Holds one image, filled either from the resource table or from a caller's QImage, and draws it
 * stretched into a target rectangle. Each call to Draw picks one of three paths: alpha blending, a
 * mask built from the transparent colour, or a plain draw. The transparent colour is only
 * consulted when the image has no alpha channel.
 */
#include "widgets/CPngImage.h"

#include "widgets/HkResources.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace hk {

int CPngImage::LoadPng(int nId) {
    Clear();
    QImage img = LoadResourceImage(ResKind::Png, nId);
    if (img.isNull()) return 0;
    m_image = std::move(img);
    return 1;
}

void CPngImage::SetImage(const QImage& image) {
    m_image = image;
}

void CPngImage::Clear() { m_image = QImage(); }

void CPngImage::Draw(QPainter& painter, const QRect& target) const {
    if (m_image.isNull() || target.isEmpty()) return;
    // save and restore keep the smoothing hint and the composition mode from leaking into the
    // caller's painter after this call.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image.hasAlphaChannel()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(target, m_image);
    } else if (m_crTransparent.isValid()) {
        QPixmap pix = QPixmap::fromImage(m_image);
        pix.setMask(QBitmap::fromImage(m_image.createMaskFromColor(m_crTransparent.rgb(), Qt::MaskInColor)));
        painter.drawPixmap(target, pix);
    } else {
        painter.drawImage(target, m_image);
    }
    painter.restore();
}

}  // namespace hk
