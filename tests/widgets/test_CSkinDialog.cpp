/*
 * Exercises CSkinDialog's dragging, closing, caption band and colour schemes, and CPngImage's
 * loading and drawing modes. Mouse drags are built by hand with SendMouse and sent straight to one
 * widget, and drawing is checked by grabbing the dialog or painting into a gray canvas and probing
 * single pixels.
 */
#include "WidgetTestUtil.h"
#include "widgets/CButtonST.h"
#include "widgets/CPngImage.h"
#include "widgets/CSkinDialog.h"
#include "widgets/HkResources.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace hk;

namespace {

// Press and release carry the left button as their cause while a move carries none; buttons is the
// set held during the event.
void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    const QPointF pos(local);
    QMouseEvent ev(type, pos, w->mapTo(w->window(), pos), w->mapToGlobal(pos),
                   type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

}  // namespace

TEST(SkinDialog, DragOnFreeSurfaceMovesTheWindowButNotOnAControl) {
    CSkinDialog dlg(nullptr, QSize(157, 98), QStringLiteral("权限验证"));
    auto* pEdit = new QLineEdit(&dlg);
    pEdit->setGeometry(20, 60, 100, 20);
    QLabel* pLabel = dlg.AddStatic(-1, QStringLiteral("请输入密码"), QRect(10, 25, 80, 10));
    dlg.move(100, 100);
    dlg.show();
    // Waits until the window is exposed so that the position checks act on a window that is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    struct Case {
        const char* name;
        QWidget* pTarget;
        QPoint at;
        bool bMoves;
    } cases[] = {
        {"empty surface", &dlg, QPoint(200, 120), true},
        {"caption band", dlg.CaptionBand(), QPoint(40, 10), true},
        {"static text", pLabel, QPoint(5, 5), true},
        {"edit field", pEdit, QPoint(5, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint before = dlg.pos();
        // The band and static texts let presses through to the dialog, as the system does.
        QWidget* pReceiver = c.pTarget->testAttribute(Qt::WA_TransparentForMouseEvents) ? &dlg : c.pTarget;
        // A redirected press is mapped into dialog coordinates so it lands on the same spot.
        const QPoint at = pReceiver == c.pTarget ? c.at : c.pTarget->mapTo(&dlg, c.at);
        SendMouse(pReceiver, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(pReceiver, QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton);
        SendMouse(pReceiver, QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton);
        // Each drag moves the dialog by the 30 by 20 the mouse travelled, or not at all when a
        // control such as the edit takes the press.
        EXPECT_EQ(dlg.pos() - before, c.bMoves ? QPoint(30, 20) : QPoint(0, 0));
    }
}

TEST(SkinDialog, EscCloseButtonAndWindowCloseEndAsCancel) {
    struct Case {
        const char* name;
        std::function<void(CSkinDialog&)> act;
    } cases[] = {
        {"Esc", [](CSkinDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button 3", [](CSkinDialog& d) { QTest::mouseClick(d.CloseButton(), Qt::LeftButton); }},
        {"window closed", [](CSkinDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog per case; open() returns at once, so the close action runs while the
        // dialog is shown.
        CSkinDialog dlg(nullptr, QSize(120, 60), QStringLiteral("设置"));
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.open();
        c.act(dlg);
        ASSERT_EQ(finished.count(), 1);
        // Every route ends with exactly one finished signal carrying Rejected.
        EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
    // Enter is OK.
    CSkinDialog dlg(nullptr, QSize(120, 60), QStringLiteral("设置"));
    dlg.open();
    QTest::keyClick(&dlg, Qt::Key_Return);
    // Return accepts; only the result is checked.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(SkinDialog, CaptionBandAndSchemeColours) {
    struct Case {
        CSkinDialog::Scheme scheme;
        QColor background;
    } cases[] = {{CSkinDialog::Scheme::White, Qt::white}, {CSkinDialog::Scheme::LightGreen, QColor(226, 252, 226)}};
    for (const Case& c : cases) {
        CSkinDialog dlg(nullptr, QSize(157, 98), QStringLiteral("权限验证"), c.scheme);
        QLabel* pLabel = dlg.AddStatic(-1, QStringLiteral("文字"), QRect(10, 30, 60, 10));
        QCheckBox* pBox = dlg.AddCheckBox(1047, QStringLiteral("同步"), QRect(10, 45, 60, 10));
        dlg.show();
        const QImage img = hk::test::Grab(&dlg);
        // Height of the caption band, which spans the full width from the top.
        const int c0 = CSkinDialog::CaptionHeight();
        EXPECT_EQ(dlg.CaptionBand()->geometry(), QRect(0, 0, dlg.width(), c0));
        // Near the band's bottom edge the band colour shows for either scheme.
        EXPECT_EQ(QColor(img.pixel(2, c0 - 2)), QColor(78, 153, 64));
        // The title is drawn in white in the band; the close button sits at its right end.
        EXPECT_GT(hk::test::CountColor(img, QRect(8, 4, 60, c0 - 4), Qt::white), 0);
        EXPECT_EQ(dlg.CloseButton()->objectName(), QStringLiteral("3"));
        EXPECT_EQ(dlg.CloseButton()->geometry().right(), dlg.width() - 1);
        // Near the dialog's bottom edge the scheme's background shows.
        EXPECT_EQ(QColor(img.pixel(2, dlg.height() - 3)), c.background);
        // Added statics and check boxes get green text while the dialog's own text stays black.
        EXPECT_EQ(pLabel->palette().color(QPalette::WindowText), QColor(34, 139, 34));
        EXPECT_EQ(pBox->palette().color(QPalette::WindowText), QColor(34, 139, 34));
        EXPECT_EQ(dlg.palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

TEST(PngImage, MissingResourceLeavesImageEmpty) {
    CPngImage image;
    // LoadPng returns 1 on success and 0 when no picture has the number.
    EXPECT_EQ(image.LoadPng(res::kPngMsgError), 1);
    EXPECT_EQ(image.Size(), QSize(48, 48));
    EXPECT_TRUE(image.Image().hasAlphaChannel());
    // A missing number empties an image that held a picture, and drawing it does nothing.
    EXPECT_EQ(image.LoadPng(131131), 0);
    EXPECT_TRUE(image.IsNull());
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    QPainter p(&canvas);
    image.Draw(p, canvas.rect());
    p.end();
    // Drawing a null image leaves the canvas untouched.
    EXPECT_EQ(QColor(canvas.pixel(10, 10)), QColor(Qt::gray));
}

TEST(PngImage, DrawsBlendedTransparentOrStretched) {
    // Alpha: the error picture's transparent corner keeps the background.
    CPngImage alpha;
    ASSERT_EQ(alpha.LoadPng(res::kPngMsgError), 1);
    // A plain picture: red with a blue square in its middle.
    QImage plain(10, 10, QImage::Format_RGB32);
    plain.fill(Qt::red);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x) plain.setPixel(x, y, QColor(Qt::blue).rgb());
    CPngImage keyed;
    keyed.SetImage(plain);
    // Pixels of this colour are left out when drawing, so the canvas shows through.
    keyed.SetTransparentColor(Qt::blue);
    CPngImage stretched;
    // No key colour: the picture is only scaled to the target.
    stretched.SetImage(plain);

    struct Case {
        const char* name;
        const CPngImage* pImage;
        QPoint probe;
        QColor expected;
    } cases[] = {
        {"alpha corner", &alpha, QPoint(1, 1), Qt::gray},
        {"alpha centre", &alpha, QPoint(50, 20), QColor(0xe0, 0x40, 0x2d)},
        {"keyed colour", &keyed, QPoint(50, 50), Qt::gray},
        {"keyed other", &keyed, QPoint(5, 5), Qt::red},
        {"stretched", &stretched, QPoint(50, 50), Qt::blue},
        {"stretched edge", &stretched, QPoint(95, 95), Qt::red},
    };
    // Each picture is drawn over the whole 100 by 100 canvas, so the 10 by 10 pictures scale by
    // ten: the blue square at 3 to 6 covers 30 to 69, and 95,95 maps back to the red pixel 9,9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::gray);
        QPainter p(&canvas);
        c.pImage->Draw(p, canvas.rect());
        p.end();
        EXPECT_EQ(QColor(canvas.pixel(c.probe)), c.expected);
    }
}
