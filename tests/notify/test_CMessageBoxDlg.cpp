/*
 * Drives the skinned message box through ShowMessageBox and its constructor, checking each type's
 * shown buttons, answer codes, default answer and picture, every other way of closing it, its
 * caption, its computed size and layout, and where it is placed. Modal calls are answered by a
 * CModalDriver step queued before ShowMessageBox; the step receives the box once it is shown, and
 * Ask wraps that pattern for one call. The kTypes table is shared, so each type row is checked
 * both by clicking every shown button and by every other way of closing.
 */
#include "notify/CMessageBoxDlg.h"
#include "support/ModalDriver.h"
#include "widgets/CButtonST.h"
#include "widgets/SkinStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace hk;
using hk::test::CModalDriver;

namespace {

// One expected outcome per message box type: the shown button texts in order, the code each
// returns, the answer given when the box is closed without a button, and the picture id.
struct TypeRow {
    int nType;
    QStringList texts;     // buttons 1007, 1008, 1009 that are shown
    QList<int> answers;    // their answer codes
    int nDefault;
    int nPicture;
};

// Every row shows at least one button; types that show none are covered by a separate test below.
const TypeRow kTypes[] = {
    {0, {"确定"}, {1}, 1, 185},
    {0x01 | 0x10, {"确定", "取消"}, {1, 2}, 2, 184},
    {0x02 | 0x30, {"终止", "重试", "忽略"}, {3, 4, 5}, 5, 187},
    {0x03 | 0x20, {"是", "否", "取消"}, {6, 7, 2}, 2, 186},
    {0x04 | 0x20, {"是", "否"}, {6, 7}, 7, 186},
    {0x05 | 0x40, {"重试", "取消"}, {4, 2}, 2, 185},
};

// Runs ShowMessageBox with answer() driving the box; returns the answer.
int Ask(int nType, const std::function<void(CMessageBoxDlg*)>& answer, CMessageBoxDlg** ppSeen = nullptr) {
    CModalDriver driver;
    // The step runs when the modal window appears; ppSeen is written before the type check so a
    // caller can tell whether a different window showed up instead of a message box.
    driver.Then([&](QWidget* w) {
        auto* pBox = qobject_cast<CMessageBoxDlg*>(w);
        if (ppSeen) *ppSeen = pBox;
        if (!pBox) return;
        answer(pBox);
    });
    const int nAnswer = ShowMessageBox(nullptr, QStringLiteral("消息"), QString(), nType);
    // The driver must report no unanswered step, so the queued step reached a modal window while
    // ShowMessageBox waited.
    EXPECT_EQ(driver.Unanswered(), 0);
    return nAnswer;
}

}  // namespace

TEST(MessageBox, ButtonsAnswersAndPictureByType) {
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.nType);
        // Built directly and never shown, so the default answer, picture and button visibility are
        // read without a modal loop.
        CMessageBoxDlg box(nullptr, QStringLiteral("消息"), QString(), row.nType);
        EXPECT_EQ(box.DefaultAnswer(), row.nDefault);
        EXPECT_EQ(box.PictureId(), row.nPicture);
        auto* pPicture = box.findChild<QLabel*>(QStringLiteral("1073"));
        ASSERT_TRUE(pPicture);
        EXPECT_FALSE(pPicture->pixmap().isNull());
        QStringList shown;
        // Hidden slots are skipped, so the shown texts must match the row in slot order.
        for (int i = 0; i < 3; ++i)
            if (!box.Button(i)->isHidden()) shown << box.Button(i)->text();
        EXPECT_EQ(shown, row.texts);

        // Each button answers its code.
        for (int i = 0; i < row.texts.size(); ++i) {
            SCOPED_TRACE(i);
            // Each click needs a fresh modal run, because the box closes after one answer.
            EXPECT_EQ(Ask(row.nType, [i](CMessageBoxDlg* b) { b->Button(i)->click(); }), row.answers[i]);
        }
    }
}

TEST(MessageBox, ClosingAnyOtherWayGivesTheDefaultAnswer) {
    const struct {
        const char* name;
        std::function<void(CMessageBoxDlg*)> act;
    } ways[] = {
        {"close button", [](CMessageBoxDlg* b) { QTest::mouseClick(b->CloseButton(), Qt::LeftButton); }},
        {"Esc", [](CMessageBoxDlg* b) { QTest::keyClick(b, Qt::Key_Escape); }},
        {"Enter", [](CMessageBoxDlg* b) { QTest::keyClick(b, Qt::Key_Return); }},
        // Enter while a button has the focus still closes with the default answer.
        {"Enter on a focused button",
         [](CMessageBoxDlg* b) {
             b->Button(0)->setFocus();
             QTest::keyClick(b->Button(0), Qt::Key_Return);
         }},
        {"window closed", [](CMessageBoxDlg* b) { b->close(); }},
    };
    // Every type row is combined with every closing way, so the default answer is checked for all
    // button sets.
    for (const TypeRow& row : kTypes) {
        for (const auto& way : ways) {
            SCOPED_TRACE(::testing::Message() << row.nType << " " << way.name);
            EXPECT_EQ(Ask(row.nType, way.act), row.nDefault);
        }
    }
}

TEST(MessageBox, TypeWithoutButtonsClosesAtOnceWithCancel) {
    // None of these types appears in the table; the driver has no step, so the call returns only
    // if the box closes by itself.
    for (int nType : {0x06, 0x0F, 0x16}) {
        SCOPED_TRACE(nType);
        CModalDriver driver;  // answers nothing: the box must close by itself
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("x"), QString(), nType), kIdCancel);
        EXPECT_EQ(driver.Unanswered(), 0);
    }
}

TEST(MessageBox, CaptionDefaultsToProductName) {
    CMessageBoxDlg* pSeen = nullptr;
    QString title;
    QString band;
    // An empty caption argument makes both the window title and the skin's title band fall back to
    // the product name.
    Ask(0, [&](CMessageBoxDlg* b) {
        title = b->windowTitle();
        band = b->Title();
        b->Button(0)->click();
    }, &pSeen);
    EXPECT_EQ(title, QStringLiteral("Hourkeep"));
    EXPECT_EQ(band, QStringLiteral("Hourkeep"));

    // A caption that is given becomes the window title.
    CMessageBoxDlg named(nullptr, QStringLiteral("x"), QStringLiteral("升级"), 0);
    EXPECT_EQ(named.windowTitle(), QStringLiteral("升级"));
}

TEST(MessageBox, SizeFollowsText) {
    const QFontMetrics fm(skin::DialogFont());
    const int h = fm.height() + 1;  // one line of text
    const int c = CSkinDialog::CaptionHeight();
    const int bh = skin::DluY(14);
    const int bw = skin::DluX(38);
    // For example, with h = 17 this is 2, so texts of 1 and 2 lines must get the short height; the
    // assertion keeps the loop from checking fewer than two.
    const int nLinesIn48 = 48 / h;
    ASSERT_GE(nLinesIn48, 2);

    const auto box = [](const QString& text, int nType = 0) {
        return std::make_unique<CMessageBoxDlg>(nullptr, text, QString(), nType);
    };
    const auto lines = [](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i) l << QStringLiteral("第%1行").arg(i + 1);
        return l.join(QLatin1Char('\n'));
    };

    // Texts up to 48 pixels high give the same height: caption, 48, the button row and margins.
    const int nShortHeight = c + 48 + bh + 60;
    // Each count here fits the 48-pixel text area, so the height stays fixed; the ten-line check
    // after the loop, with h = 17, expects 170 - 48 = 122 pixels more.
    for (int n = 1; n <= nLinesIn48; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(box(lines(n))->height(), nShortHeight);
    }
    // A taller text makes the box taller by the excess.
    EXPECT_EQ(box(lines(10))->height(), nShortHeight + 10 * h - 48);

    // A short text keeps the width the buttons need; a long line widens the box to fit it with
    // 88 pixels to its left for the picture.
    EXPECT_EQ(box(QStringLiteral("短"), 3)->width(), qMax(3 * (bw + 20) + 20, fm.horizontalAdvance(QStringLiteral("短")) + 108));
    // One line wider than the button row, so the text sets the width: W plus 108, being the 88
    // pixels before the text area and 20 left over.
    const QString wide = QStringLiteral("这是一条很长的单行消息，用来检查消息框会不会随着文字变宽而变宽。");
    const auto pWide = box(wide);
    const int W = fm.horizontalAdvance(wide);
    EXPECT_EQ(pWide->width(), W + 108);
    const QLabel* pText = pWide->findChild<QLabel*>(QStringLiteral("-1"));
    ASSERT_TRUE(pText);
    // The text area starts at 88 and the 20 spare pixels are split evenly, so the label's left
    // edge is 88 + 10 = 98.
    EXPECT_EQ(pText->geometry().left(), 88 + (W + 108 - W - 88) / 2);
    EXPECT_GE(pText->width(), W);
    // The buttons sit on one row, 20 pixels above the bottom, centred.
    const auto pThree = box(QStringLiteral("x"), 2);
    const int w = pThree->width();
    for (int i = 0; i < 3; ++i) {
        const QRect r = pThree->Button(i)->geometry();
        EXPECT_EQ(r.top(), pThree->height() - bh - 20);
        // Three buttons with two 20-pixel gaps take 3 * (bw + 20) - 20; the row starts at half of
        // what remains of w, and each next button is bw + 20 further right.
        EXPECT_EQ(r.left(), (w - 3 * (bw + 20) + 20) / 2 + i * (bw + 20));
    }
}

TEST(MessageBox, CentresOverTheOwner) {
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    owner.show();
    // The owner must be shown and exposed so its global position is final before the box centres
    // over it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CModalDriver driver;
    QPoint centre;
    driver.Then([&](QWidget* w) {
        centre = w->geometry().center();
        static_cast<CMessageBoxDlg*>(w)->Button(0)->click();
    });
    ShowMessageBox(&owner, QStringLiteral("x"));
    // The owner's centre is taken in global coordinates from its client area; the two-pixel
    // tolerance allows a pixel or two of rounding.
    const QPoint ownerCentre = QRect(owner.mapToGlobal(QPoint(0, 0)), owner.size()).center();
    EXPECT_LE((centre - ownerCentre).manhattanLength(), 2);
}

TEST(MessageBox, OwnerDestroyedWhileAskingGivesTheDefaultAnswer) {
    auto* pOwner = new QWidget;
    pOwner->setGeometry(100, 80, 300, 200);
    pOwner->show();
    CModalDriver driver;
    // Instead of answering, the step deletes the owner while the box is modal; the box must then
    // close with the yes-no default.
    driver.Then([&](QWidget*) { delete pOwner; });
    EXPECT_EQ(ShowMessageBox(pOwner, QStringLiteral("x"), QString(), kMbYesNo | kMbIconQuestion), kIdNo);
    // The one queued step ran exactly once.
    EXPECT_EQ(driver.Answered(), 1);
}
