#include "widgets/CBalloonTip.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace hk;

namespace {

const QString kText = QStringLiteral("配置变更，请重新启动");

CBalloonTip* ShowAt(const QString& text = kText) {
    return CBalloonTip::Show(QPoint(300, 300), QRect(240, 300, 120, 20), 7, 14, text);
}

}  // namespace

TEST(BalloonTip, OnlyOneAtATime) {
    QPointer<CBalloonTip> first = ShowAt();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(CBalloonTip::Current(), first);

    // A second request while the first is up shows nothing and drops its text.
    EXPECT_EQ(ShowAt(QStringLiteral("第二条")), nullptr);
    EXPECT_EQ(CBalloonTip::Current(), first);
    EXPECT_EQ(first->Text(), kText);

    // A right click closes it; a new one may come at once, before the old one is deleted.
    QTest::mouseClick(first, Qt::RightButton);
    EXPECT_FALSE(CBalloonTip::IsShown());
    QPointer<CBalloonTip> next = ShowAt(QStringLiteral("第二条"));
    ASSERT_TRUE(next);
    QTRY_VERIFY(!first);
    EXPECT_EQ(CBalloonTip::Current(), next);
    next->close();
    QTRY_VERIFY(!next);
}

TEST(BalloonTip, ClosesByItselfAfterFiveSeconds) {
    QPointer<CBalloonTip> tip = ShowAt();
    ASSERT_TRUE(tip);
    QTest::qWait(4700);
    EXPECT_TRUE(tip);
    QTRY_VERIFY_WITH_TIMEOUT(!tip, 1500);
    EXPECT_FALSE(CBalloonTip::IsShown());
}

TEST(BalloonTip, GeometryFollowsTextLength) {
    const QPoint anchor(300, 300);
    const QRect anchorRect(240, 300, 120, 20);
    struct Case {
        const char* name;
        QString text;
        QRect expected;
    } cases[] = {
        // 10 x 7 = 70 < 120: from 35 left of the anchor to 49 right, 7 lines high.
        {"fits", QString(10, QLatin1Char('x')), QRect(QPoint(265, 300 - 14 * 7), QPoint(349, 300))},
        // 40 x 7 = 280: two extra lines, as wide as the control, centred on the anchor.
        {"wraps", QString(40, QLatin1Char('x')), QRect(QPoint(240, 300 - 14 * 9), QPoint(360, 300))},
        // Chinese characters count two each, as in the narrow text: 20 x 7 = 140, one extra line.
        {"chinese", kText, QRect(QPoint(240, 300 - 14 * 8), QPoint(360, 300))},
        // 8 x 7 = 56 < 120: fits, from 28 left to 39 right.
        {"chinese fits", QStringLiteral("提示abcd"), QRect(QPoint(272, 300 - 14 * 7), QPoint(339, 300))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CBalloonTip::Geometry(anchor, anchorRect, 7, 14, c.text), c.expected);
    }
}
