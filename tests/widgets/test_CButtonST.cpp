/*
 * Drives CButtonST through simulated hover, clicks and menu choices, and checks what it draws by
 * grabbing it and comparing regions with expected images or counting pixels near a colour.
 * Expected icons are rebuilt by painting the resource icon onto a filled background, because the
 * button blends icon transparency against its own background. Every test parents its buttons to
 * the shown 200 by 100 window from ButtonFixture, and hover is sent directly as enter and leave
 * events rather than by moving the mouse.
 */
#include "WidgetTestUtil.h"
#include "widgets/CButtonST.h"
#include "widgets/CSkinDialog.h"
#include "widgets/HkResources.h"

#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace hk;
using hk::test::CountColor;
using hk::test::Grab;

namespace {

// Expected colour of the text at rest and of the background while hovered.
const QColor kGreen(34, 139, 34);
// Background the styled close button shows at its corners; the skin dialog test expects the same
// value in its caption band.
const QColor kBand(78, 153, 64);

// The resource icon as the button draws it, to compare with what it drew.
QImage IconAsDrawn(int nId, QSize size) {
    QImage img = LoadResourceImage(ResKind::Icon, nId, size);
    // Painting onto an opaque band-filled image blends the icon's alpha the way the button does,
    // so the result compares pixel for pixel with a grab.
    QImage onBand(size, QImage::Format_RGB32);
    onBand.fill(kBand);
    QPainter p(&onBand);
    p.drawImage(0, 0, img);
    return onBand;
}

// Sizes are compared first, and both sides are converted to RGB32 so that a differing storage
// format alone does not make them unequal.
bool SameImage(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

struct ButtonFixture : ::testing::Test {
    QWidget window;
    // The window is shown so that child buttons shown later are visible, and grabs and hover act
    // on shown widgets.
    ButtonFixture() {
        window.resize(200, 100);
        window.show();
    }
};

}  // namespace

TEST_F(ButtonFixture, CloseButtonSwitchesIconOnHoverWithoutBorder) {
    CButtonST button(3, QString(), &window);
    button.setGeometry(10, 10, 26, 26);
    CSkinDialog::StyleCloseButton(&button);
    button.show();

    const auto iconShown = [&] { return Grab(&button).copy(button.IconRect()); };
    const QSize size = button.IconRect().size();
    // The expected icons are built at this size; any other size would make every SameImage call
    // below fail on size alone.
    ASSERT_EQ(size, QSize(16, 16));
    const QImage normal = IconAsDrawn(res::kIconClose, size);
    const QImage hover = IconAsDrawn(res::kIconCloseHover, size);
    // Guards the hover check: if both icons looked alike, it would pass without the button
    // changing anything.
    ASSERT_FALSE(SameImage(normal, hover));

    struct Step {
        const char* name;
        std::function<void()> act;
        bool bHover;
    } steps[] = {
        {"initial", [] {}, false},
        {"mouse enters", [&] { hk::test::SendEnter(&button); }, true},
        {"mouse leaves", [&] { hk::test::SendLeave(&button); }, false},
    };
    // Steps act in order on the same button, so each state builds on the one before: enter, then
    // leave.
    for (const Step& step : steps) {
        step.act();
        SCOPED_TRACE(step.name);
        EXPECT_EQ(button.IsHovered(), step.bHover);
        EXPECT_TRUE(SameImage(iconShown(), step.bHover ? hover : normal));
        // No border in either state: the corners keep the band colour.
        const QImage img = Grab(&button);
        for (QPoint corner : {QPoint(0, 0), QPoint(25, 25), QPoint(25, 0), QPoint(0, 25)})
            EXPECT_EQ(QColor(img.pixel(corner)), kBand);
    }
}

TEST_F(ButtonFixture, OkColoursGreenOnWhiteAndWhiteOnGreenWhileHovered) {
    // The dialog only styles the button; the button itself stays a child of the fixture window.
    CSkinDialog dlg(nullptr, QSize(100, 60), QStringLiteral("t"));
    CButtonST button(1, QStringLiteral("确认"), &window);
    button.setGeometry(10, 10, 80, 26);
    dlg.StyleActionButton(&button, res::kIconOk);
    button.show();

    const QRect textArea(24, 4, 52, 18);
    QImage img = Grab(&button);
    // A pixel near the top-right corner of the 80 by 26 button shows the background: white at
    // rest, green once hovered.
    EXPECT_EQ(QColor(img.pixel(78, 4)), QColor(Qt::white));
    // Anti-aliased glyphs are counted with the default tolerance of 48 per channel.
    EXPECT_GT(CountColor(img, textArea, kGreen), 0);

    hk::test::SendEnter(&button);
    img = Grab(&button);
    EXPECT_EQ(QColor(img.pixel(78, 4)), kGreen);
    EXPECT_GT(CountColor(img, textArea, Qt::white), 0);
}

TEST_F(ButtonFixture, NoHoverWhenNotFlatOrDisabled) {
    const struct {
        const char* name;
        std::function<void(CButtonST&)> prepare;
    } cases[] = {
        {"not flat", [](CButtonST& b) { b.SetFlat(false); }},
        {"disabled", [](CButtonST& b) { b.setEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh button per case, so the flat setting or disabled state of one case does not
        // carry into the next.
        CButtonST button(1, QStringLiteral("x"), &window);
        c.prepare(button);
        button.show();
        hk::test::SendEnter(&button);
        EXPECT_FALSE(button.IsHovered());
    }
}

TEST_F(ButtonFixture, CheckBoxModeTogglesAndShowsInIconWhileTicked) {
    CButtonST button(1014, QString(), &window);
    button.setGeometry(10, 10, 26, 26);
    button.SetIcon(res::kIconOk, res::kIconCancel);
    button.SetCheckBoxMode(true);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    const QSize size(16, 16);
    const auto shows = [&](int nId) {
        QImage expected(size, QImage::Format_RGB32);
        // The expected image is filled with the button's own background colour, so it holds
        // whatever that colour is.
        expected.fill(button.GetColor(CButtonST::BTNST_COLOR_BK_OUT));
        QPainter p(&expected);
        p.drawImage(0, 0, LoadResourceImage(ResKind::Icon, nId, size));
        p.end();
        return SameImage(Grab(&button).copy(button.IconRect()), expected);
    };

    EXPECT_EQ(button.GetCheck(), 0);
    // Unticked shows the second icon given to SetIcon, ticked the first.
    EXPECT_TRUE(shows(res::kIconCancel));
    // Hover does not change the icon in check-box mode.
    hk::test::SendEnter(&button);
    EXPECT_TRUE(shows(res::kIconCancel));
    hk::test::SendLeave(&button);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_TRUE(shows(res::kIconOk));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.GetCheck(), 0);
    // Each click toggles the state and is still reported as a click.
    EXPECT_EQ(clicks.count(), 2);

    // Setting the state: any non-zero state reads back as 1, with no click notification.
    button.SetCheck(2);
    EXPECT_EQ(button.GetCheck(), 1);
    button.SetCheck(0);
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(ButtonFixture, MenuPostsChosenCommandOnlyWhenOneIsChosen) {
    QMenu bar;
    QMenu* pSystem = bar.addMenu(QStringLiteral("系统"));
    QAction* pChange = pSystem->addAction(QStringLiteral("修改密码"));
    pChange->setData(32786);
    pSystem->addAction(QStringLiteral("设置"))->setData(32792);

    CButtonST button(4, QString(), &window);
    button.setGeometry(10, 10, 26, 26);
    // The button gets the bar menu, but the popup the test expects is its single submenu pSystem.
    button.SetMenu(&bar);
    button.show();
    QSignalSpy commands(&button, &CButtonST::MenuCommand);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    struct Case {
        const char* name;
        QAction* pChoose;  // nullptr: the menu is closed without a choice
        QList<int> expected;
    } cases[] = {{"closed without a choice", nullptr, {}}, {"choice", pChange, {32786}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        bool bShownBelow = false;
        bool bDrawnPressed = false;
        // The click does not return while the menu is open, so the checks and the choice run from
        // this timer inside that loop.
        QTimer::singleShot(20, [&] {
            QWidget* pPopup = QApplication::activePopupWidget();
            auto* pMenu = qobject_cast<QMenu*>(pPopup);
            EXPECT_EQ(pMenu, pSystem);
            // Any other popup is closed so the menu loop ends and the test fails instead of
            // hanging.
            if (pMenu != pSystem) {
                if (pPopup) pPopup->close();
                return;
            }
            // The menu must open at the button's bottom-left corner in screen coordinates.
            bShownBelow = pMenu->pos() == button.mapToGlobal(button.rect().bottomLeft());
            bDrawnPressed = button.isDown();
            if (c.pChoose) {
                pMenu->setActiveAction(c.pChoose);
                QTest::keyClick(pMenu, Qt::Key_Return);
            } else {
                pMenu->close();
            }
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_TRUE(bShownBelow);
        EXPECT_TRUE(bDrawnPressed);
        EXPECT_FALSE(button.isDown());
        // Posted: nothing arrives before the event loop runs.
        EXPECT_EQ(commands.count(), 0);
        // Running queued events delivers the posted command, carrying the data set on the chosen
        // action.
        QApplication::processEvents();
        QList<int> got;
        for (const auto& args : commands) got.push_back(args.at(0).toInt());
        EXPECT_EQ(got, c.expected);
    }
    // Each case clicks once, and the click counts whether or not a command was chosen.
    EXPECT_EQ(clicks.count(), 2);
}
