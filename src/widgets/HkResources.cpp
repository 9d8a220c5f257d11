/*
 * Maps a (kind, id) pair to an entry of one constant table that holds a resource path and a
 * natural size. The entry's path is then rendered into a premultiplied ARGB image: SVG through
 * QSvgRenderer at the requested size, other files decoded and scaled. Every lookup goes through
 * Find, whose first call registers the compiled-in resources. LoadIconResource builds an icon from
 * two renderings of the same entry.
 */
#include "widgets/HkResources.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// rcc's registration function lives in the global namespace; a static library's resources are
// only linked in when something calls it.
static void HkInitResources() { Q_INIT_RESOURCE(hourkeep); }

namespace hk {

namespace {

struct ResourceEntry {
    ResKind kind;
    int nId;
    const char* pszPath;
    int cx;
    int cy;
};

// The single table from resource ids to artwork.
constexpr ResourceEntry kResources[] = {
    {ResKind::Icon, res::kIconProgram, ":/hk/icons/app-128.svg", 32, 32},
    {ResKind::Icon, res::kIconClose, ":/hk/icons/close-135.svg", 16, 16},
    {ResKind::Icon, res::kIconCloseHover, ":/hk/icons/close-hover-159.svg", 16, 16},
    {ResKind::Icon, res::kIconOk, ":/hk/icons/ok-170.svg", 16, 16},
    {ResKind::Icon, res::kIconCancel, ":/hk/icons/cancel-171.svg", 16, 16},
    {ResKind::Png, res::kPngMsgError, ":/hk/icons/msg-error-184.svg", 48, 48},
    {ResKind::Png, res::kPngMsgInfo, ":/hk/icons/msg-info-185.svg", 48, 48},
    {ResKind::Png, res::kPngMsgQuestion, ":/hk/icons/msg-question-186.svg", 48, 48},
    {ResKind::Png, res::kPngMsgWarning, ":/hk/icons/msg-warning-187.svg", 48, 48},
};

const ResourceEntry* Find(ResKind kind, int nId) {
    // A function-local static runs the registration exactly once, thread-safely, before the first
    // table lookup. Every public function here reaches the table through Find.
    static const bool bInit = (HkInitResources(), true);
    (void)bInit;
    // This is a linear search in which the first match wins, so a duplicated kind/id pair would
    // hide the later entry.
    for (const auto& e : kResources)
        if (e.kind == kind && e.nId == nId) return &e;
    return nullptr;
}

}  // namespace

bool HasResource(ResKind kind, int nId) { return Find(kind, nId) != nullptr; }

QSize ResourceSize(ResKind kind, int nId) {
    const ResourceEntry* e = Find(kind, nId);
    return e ? QSize(e->cx, e->cy) : QSize();
}

QImage LoadResourceImage(ResKind kind, int nId, QSize size) {
    const ResourceEntry* e = Find(kind, nId);
    if (!e) return {};
    // An invalid size, which is the default, means the entry's cx and cy; a message picture
    // therefore comes out at 48 by 48.
    if (!size.isValid()) size = QSize(e->cx, e->cy);
    const QString path = QString::fromLatin1(e->pszPath);
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return {};
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        // The image is filled with transparency first because a new QImage's pixels are
        // uninitialised and the SVG need not cover every pixel.
        img.fill(Qt::transparent);
        QPainter p(&img);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
        // The painter is ended before the image is returned, so it no longer refers to img.
        p.end();
        return img;
    }
    QImage img(path);
    if (img.isNull()) return {};
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Non-SVG pictures are stretched to the requested size, ignoring aspect ratio; the scaling is
    // skipped when the size already matches.
    return img.size() == size ? img : img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QIcon LoadIconResource(int nId) {
    const QSize size = ResourceSize(ResKind::Icon, nId);
    if (!size.isValid()) return {};
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(LoadResourceImage(ResKind::Icon, nId, size)));
    // A sharper rendering for high-density screens.
    icon.addPixmap(QPixmap::fromImage(LoadResourceImage(ResKind::Icon, nId, size * 2)));
    return icon;
}

}  // namespace hk
