#include "widgets/SkinStyle.h"

#include <QStringList>

namespace hk::skin {

QFont NamedFont(const QString& family, int nPointSize, bool bBold) {
    QFont font;
    // The Windows faces the dialogs name are usually missing on Linux; fontconfig then picks the
    // next family, so Chinese texts land on an installed CJK face instead of boxes.
    font.setFamilies({family, QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback")});
    // Pixel sizes as on a 96 dpi screen, so layout does not depend on the platform's dpi.
    font.setPixelSize((nPointSize * 96 + 36) / 72);
    font.setBold(bBold);
    return font;
}

QFont DialogFont() { return NamedFont(QStringLiteral("MS Shell Dlg"), 9); }

QFont CaptionFont() { return NamedFont(QStringLiteral("Impact"), 9); }

}  // namespace hk::skin
