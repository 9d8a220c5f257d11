#pragma once
// The program's artwork, reached by the numeric resource ids the dialogs name. Icons and PNG
// pictures are separate id spaces, as in a resource script (icon 159 and dialog 159 differ).
// The pictures are drawn by us as SVG (or PNG) in resources/ and compiled into this library.

#include <QIcon>
#include <QImage>
#include <QSize>

namespace hk {

enum class ResKind { Icon, Png };

// Resource ids used by the skinned controls and dialogs.
namespace res {
constexpr int kIconProgram = 128;
constexpr int kIconClose = 135;       // caption close button, normal
constexpr int kIconCloseHover = 159;  // caption close button, mouse over it
constexpr int kIconOk = 170;
constexpr int kIconCancel = 171;
constexpr int kPngMsgError = 184;
constexpr int kPngMsgInfo = 185;
constexpr int kPngMsgQuestion = 186;
constexpr int kPngMsgWarning = 187;
}  // namespace res

// True when the table names a picture of that kind and number.
bool HasResource(ResKind kind, int nId);

// The picture's natural size (an icon's "default size"); an invalid size when unknown.
QSize ResourceSize(ResKind kind, int nId);

// Renders the picture into a 32-bit image with alpha at its natural size, or at the given size.
// A missing id gives a null image.
QImage LoadResourceImage(ResKind kind, int nId, QSize size = QSize());

// The icon resource at its default size; a null icon when the id is missing.
QIcon LoadIconResource(int nId);

}  // namespace hk
