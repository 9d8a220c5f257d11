/*
 * Checks that the settings dialog shows the two sync flags of the store's system record as check
 * boxes and writes them back only when confirmed. Each test uses a TempStore, and reopening it
 * with Open shows whether a change reached the database file and not just memory.
 */
#include "PagesTestUtil.h"
#include "pages/CConfigDlg.h"
#include "widgets/CButtonST.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace hk;
using hk::test::TempStore;

namespace {

// Controls are found by object names that are their numeric ids.
QCheckBox* Box(QWidget& dlg, int nId) { return dlg.findChild<QCheckBox*>(QString::number(nId)); }

}  // namespace

TEST(ConfigDialog, ShowsTheRecordAndSavesOnConfirm) {
    TempStore store;
    // The two flags start different so each box is seen to follow its own field.
    store->GetSystemInfo().IsTimeSync = 0;
    store->GetSystemInfo().IsVersionSync = 1;

    CConfigDlg dlg(*store);
    dlg.show();
    EXPECT_EQ(dlg.Title(), QStringLiteral("设置"));
    ASSERT_TRUE(Box(dlg, 1047) && Box(dlg, 1048));
    EXPECT_EQ(Box(dlg, 1047)->text(), QStringLiteral("系统时间自动与Internet时间服务器同步。"));
    EXPECT_EQ(Box(dlg, 1048)->text(), QStringLiteral("自动检查最新版本。"));
    EXPECT_FALSE(Box(dlg, 1047)->isChecked());
    EXPECT_TRUE(Box(dlg, 1048)->isChecked());

    Box(dlg, 1047)->setChecked(true);
    Box(dlg, 1048)->setChecked(false);
    // The button named 1 confirms; the one named 2, used below, cancels.
    dlg.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(store->GetSystemInfo().IsTimeSync, 1);
    EXPECT_EQ(store->GetSystemInfo().IsVersionSync, 0);

    store.Open();
    EXPECT_EQ(store->GetSystemInfo().IsTimeSync, 1);
    EXPECT_EQ(store->GetSystemInfo().IsVersionSync, 0);
}

TEST(ConfigDialog, CancelChangesNothingInMemoryOrOnDisk) {
    const struct {
        const char* name;
        std::function<void(CConfigDlg&)> act;
    } ways[] = {
        {"取消", [](CConfigDlg& d) { d.findChild<QAbstractButton*>(QStringLiteral("2"))->click(); }},
        {"close button", [](CConfigDlg& d) { QTest::mouseClick(d.CloseButton(), Qt::LeftButton); }},
        {"Esc", [](CConfigDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A fresh store per way; both flags start at 1 there, so unchecking both boxes exposes any
        // change that leaks through.
        TempStore store;
        CConfigDlg dlg(*store);
        dlg.show();
        Box(dlg, 1047)->setChecked(false);
        Box(dlg, 1048)->setChecked(false);
        way.act(dlg);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(store->GetSystemInfo().IsTimeSync, 1);
        EXPECT_EQ(store->GetSystemInfo().IsVersionSync, 1);
        store.Open();
        EXPECT_EQ(store->GetSystemInfo().IsTimeSync, 1);
        EXPECT_EQ(store->GetSystemInfo().IsVersionSync, 1);
    }
}
