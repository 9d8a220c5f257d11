#pragma once
// The program's skin: colours, fonts and the conversion of dialog-template units to pixels.

#include <QColor>
#include <QFont>
#include <QRect>

namespace hk::skin {

inline const QColor kCaptionBand{78, 153, 64};     // caption band and close button background
inline const QColor kStaticText{34, 139, 34};      // static texts, OK/Cancel text, hover fill
inline const QColor kLightGreen{226, 252, 226};    // pages and the light-green dialogs
inline const QColor kWhite{255, 255, 255};

// Template units of the dialogs' 8-point shell font: 6 x 13 pixel base units at 96 dpi, so one
// horizontal unit is 1.5 pixels and one vertical unit 1.625 pixels.
inline int DluX(int x) { return (x * 6 + (x >= 0 ? 2 : -2)) / 4; }
inline int DluY(int y) { return (y * 13 + (y >= 0 ? 4 : -4)) / 8; }
inline QRect DluRect(int x, int y, int cx, int cy) { return QRect(DluX(x), DluY(y), DluX(cx), DluY(cy)); }

// The dialogs' font ("MS Shell Dlg" 8; Chinese texts fall back to an installed CJK font).
QFont DialogFont();
// The caption band's title font: "Impact" 9 points.
QFont CaptionFont();
// A named font at a point size, with the CJK fallbacks this system ships with.
QFont NamedFont(const QString& family, int nPointSize, bool bBold = false);

}  // namespace hk::skin
