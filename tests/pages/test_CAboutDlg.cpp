/*
 * Checks the about dialog's title, version label and two hyperlinks, with the URL opener replaced
 * by a stub that records each URL and returns a chosen result. A successful open marks the link
 * visited; a failing one shows a warning message box, answered through AnswerNextMessage, while
 * the dialog stays open.
 */
#include "PagesTestUtil.h"
#include "common/CAppConfig.h"
#include "pages/CAboutDlg.h"
#include "widgets/CHyperLink.h"
#include "widgets/UrlOpener.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace hk;
using hk::test::AnswerNextMessage;
using hk::test::CModalDriver;
using hk::test::SeenMessage;

TEST(AboutDialog, LinksOpenTheVendorSiteAndReportFailures) {
    CAppConfig config;
    config.Set(CAppConfig::kVendorSite, "http://vendor.test");
    CAboutDlg dlg(config);
    dlg.show();
    EXPECT_EQ(dlg.Title(), QStringLiteral("关于"));
    auto* pVersion = dlg.findChild<QLabel*>(QStringLiteral("1056"));
    ASSERT_TRUE(pVersion);
    EXPECT_EQ(pVersion->text(), QStringLiteral("V1.01"));

    auto* pHome = dlg.findChild<CHyperLink*>(QStringLiteral("1037"));
    auto* pContact = dlg.findChild<CHyperLink*>(QStringLiteral("1048"));
    ASSERT_TRUE(pHome && pContact);
    EXPECT_EQ(pHome->text(), QStringLiteral("访问官网"));
    EXPECT_EQ(pContact->text(), QStringLiteral("联系我们"));

    // 33 counts as success and 31, set below, as failure, as the assertions on the visited flag
    // and the message show.
    int nResult = 33;
    QList<QUrl> opened;
    SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return nResult;
    });
    QTest::mouseClick(pHome, Qt::LeftButton);
    QTest::mouseClick(pContact, Qt::LeftButton);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("http://vendor.test"), QUrl("http://vendor.test/contact")}));
    EXPECT_TRUE(pHome->GetVisited());

    // A failure: a warning box with the reason, and the dialog stays.
    nResult = 31;
    CModalDriver driver;
    SeenMessage seen;
    AnswerNextMessage(driver, &seen);
    // Cleared first so the later check shows that a failed open leaves the link unvisited.
    pContact->SetVisited(false);
    QTest::mouseClick(pContact, Qt::LeftButton);
    // The stub captures locals of this test, so it is removed before they go out of scope.
    SetUrlOpener({});
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("Unable to open hyperlink:\n\n")));
    EXPECT_EQ(seen.nType, 48);
    EXPECT_EQ(seen.caption, QStringLiteral("Hourkeep"));
    EXPECT_FALSE(pContact->GetVisited());
    EXPECT_TRUE(dlg.isVisible());
}
