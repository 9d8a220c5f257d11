/*
 * Checks how CHyperLink opens its address and reports the outcome, with the browser replaced by
 * FakeBrowser, which records each address and returns a chosen result code. A successful open
 * marks the link visited and changes its colour; a failing code emits OpenFailed with a message
 * and leaves it unvisited.
 */
#include "widgets/CHyperLink.h"
#include "widgets/UrlOpener.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace hk;

namespace {

// Replaces the browser for one test.
struct FakeBrowser {
    int nResult;
    QList<QUrl> opened;
    explicit FakeBrowser(int result) : nResult(result) {
        // The lambda captures this, so the opener must be removed before the object dies.
        SetUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return nResult;
        });
    }
    // Resets to an empty opener so that later code never calls into a destroyed FakeBrowser.
    ~FakeBrowser() { SetUrlOpener({}); }
};

}  // namespace

TEST(HyperLink, SuccessfulClickOpensAddressAndTurnsVisited) {
    // 42 is a result the link treats as success.
    FakeBrowser browser(42);
    CHyperLink link(1037, QStringLiteral("访问官网"), nullptr);
    link.SetURL(QStringLiteral("http://vendor.example"));
    link.show();
    EXPECT_EQ(link.toolTip(), QStringLiteral("http://vendor.example"));
    EXPECT_EQ(link.size(), link.sizeHint());
    EXPECT_EQ(link.CurrentColor(), QColor(0, 0, 238));
    EXPECT_TRUE(link.font().underline());
    QSignalSpy failures(&link, &CHyperLink::OpenFailed);

    QTest::mouseClick(&link, Qt::LeftButton);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(QStringLiteral("http://vendor.example")));
    EXPECT_TRUE(link.GetVisited());
    EXPECT_EQ(link.CurrentColor(), QColor(85, 26, 139));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(85, 26, 139));
    EXPECT_EQ(failures.count(), 0);
}

TEST(HyperLink, FailureReportsReasonAndStaysUnvisited) {
    const struct {
        int nError;
        const char* reason;
    } cases[] = {
        {2, "The specified file was not found."},
        {31, "There is no application associated\nwith the given filename extension."},
        {0, "The operating system is out\nof memory or resources."},
        {19, "Unknown Error (19) occurred."},
    };
    // Codes 0, 2, 19 and 31 all fail; known codes map to a fixed reason, and others fall back to a
    // message with the number, as for 19.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nError);
        FakeBrowser browser(c.nError);
        CHyperLink link(1048, QStringLiteral("联系我们"), nullptr);
        link.SetURL(QStringLiteral("http://vendor.example/contact"));
        QSignalSpy failures(&link, &CHyperLink::OpenFailed);
        // Open reports the result directly, so no click is needed.
        EXPECT_FALSE(link.Open());
        ASSERT_EQ(failures.count(), 1);
        EXPECT_EQ(failures.at(0).at(0).toString(),
                  QStringLiteral("Unable to open hyperlink:\n\n") + QString::fromUtf8(c.reason));
        EXPECT_FALSE(link.GetVisited());
        EXPECT_EQ(link.CurrentColor(), QColor(0, 0, 238));
    }
}
