/*
 * Drives the password gate and the change-password dialog against a real store in a temporary
 * folder, reading each refusal through the message box the dialog shows. The case tables fix the
 * order of the checks: length first, then characters, then the match of new and repeated
 * passwords, and only after those the stored password itself. After a refusal the dialog stays
 * open and focus returns to the field at fault; a change is checked in the same run, after
 * reopening the store, and with the database locked so the save fails.
 */
#include "PagesTestUtil.h"
#include "pages/CChangePwdDlg.h"
#include "pages/CPasswordDlg.h"
#include "widgets/CButtonST.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace hk;
using hk::test::AnswerNextMessage;
using hk::test::CModalDriver;
using hk::test::SeenMessage;
using hk::test::TempStore;

namespace {

// Refusal texts of the gate; the change dialog's texts are given inline in its step table.
const QString kLength = QStringLiteral("密码长错误，请重新输入4-12密码！");
const QString kChars = QStringLiteral("存在无效密码字符，请重新输入密码！");
const QString kWrong = QStringLiteral("密码错误，请重新输入密码！");

QLineEdit* Field(QWidget& dlg, int nId) { return dlg.findChild<QLineEdit*>(QString::number(nId)); }

// Types the old password, the new one and its repetition into the change-password fields.
void FillChange(QWidget& dlg, const char* old, const char* typedNew, const char* repeat) {
    Field(dlg, 1044)->setText(QString::fromUtf8(old));
    Field(dlg, 1042)->setText(QString::fromUtf8(typedNew));
    Field(dlg, 1043)->setText(QString::fromUtf8(repeat));
}
QAbstractButton* Button(QWidget& dlg, int nId) { return dlg.findChild<QAbstractButton*>(QString::number(nId)); }

// Types into the gate and presses OK; returns the message shown (empty when none).
SeenMessage TryGate(CPasswordDlg& dlg, const QString& typed) {
    CModalDriver driver;
    SeenMessage seen;
    AnswerNextMessage(driver, &seen);
    dlg.Field()->setText(typed);
    // Focus is moved to OK first so the tests can see the dialog put it back on the field after a
    // refusal.
    Button(dlg, 1)->setFocus();
    Button(dlg, 1)->click();
    return seen;
}

}  // namespace

TEST(PasswordGate, RefusesBadEntriesWithTheirMessageAndStillAcceptsTheRightOne) {
    TempStore store;
    // The store starts with the first-run password and is changed here, so the old one can be
    // shown to fail.
    ASSERT_TRUE(store->ChangePassword("Secret12"));

    CPasswordDlg dlg(*store, QStringLiteral("907318"));
    dlg.show();
    EXPECT_EQ(dlg.Title(), QStringLiteral("权限验证"));
    EXPECT_EQ(dlg.focusWidget(), dlg.Field());
    EXPECT_EQ(dlg.Field()->echoMode(), QLineEdit::Password);
    bool bLabel = false;
    for (QLabel* pLabel : dlg.findChildren<QLabel*>())
        bLabel |= pLabel->text() == QStringLiteral("请输入密码：(初始密码\"907318\")");
    EXPECT_TRUE(bLabel);

    struct Case {
        const char* typed;
        QString message;
    } cases[] = {
        {"", kLength},
        {"abc", kLength},
        {"abcdefghijklm", kLength},
        {"ab_12", kChars},
        {"密码密码", kChars},
        {"secret12", kWrong},  // letter case counts
        {"907318", kWrong},    // the first-run password no longer holds
    };
    // Empty, 3 and 13 characters fail on length; the 5- and 4-character entries have valid lengths
    // and fail on their characters, so length is checked first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const SeenMessage seen = TryGate(dlg, QString::fromUtf8(c.typed));
        EXPECT_EQ(seen.text, c.message);
        EXPECT_EQ(seen.caption, QStringLiteral("Hourkeep"));
        EXPECT_EQ(seen.nType, 16);
        EXPECT_TRUE(dlg.isVisible());
        // A refusal leaves the result at Rejected and the gate open for another try.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(dlg.focusWidget(), dlg.Field());
    }
    // The right password shows no message, so seen.text stays empty, and closes the gate as
    // accepted.
    EXPECT_EQ(TryGate(dlg, QStringLiteral("Secret12")).text, QString());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(PasswordGate, PromptIsFalseOnlyWhenCancelled) {
    TempStore store;
    const struct {
        const char* name;
        std::function<void(CPasswordDlg*)> act;
        bool bExpected;
    } cases[] = {
        {"cancel button", [](CPasswordDlg* d) { Button(*d, 2)->click(); }, false},
        {"close button", [](CPasswordDlg* d) { QTest::mouseClick(Button(*d, 3), Qt::LeftButton); }, false},
        {"Esc", [](CPasswordDlg* d) { QTest::keyClick(d->Field(), Qt::Key_Escape); }, false},
        {"Enter with the right password",
         [](CPasswordDlg* d) {
             d->Field()->setText(QStringLiteral("907318"));
             QTest::keyClick(d->Field(), Qt::Key_Return);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CModalDriver driver;
        // Each case queues one step for the modal gate, which must carry the stay-on-top flag.
        driver.Then([&](QWidget* w) {
            auto* pDlg = qobject_cast<CPasswordDlg*>(w);
            ASSERT_TRUE(pDlg);
            EXPECT_TRUE(pDlg->windowFlags() & Qt::WindowStaysOnTopHint);
            c.act(pDlg);
        });
        // On a new store the first-run password is the right one, so only the Enter case returns
        // true.
        EXPECT_EQ(RunPasswordPrompt(*store, QStringLiteral("907318")), c.bExpected);
        EXPECT_EQ(driver.Unanswered(), 0);
    }
}

TEST(ChangePassword, EachRefusalShowsItsMessageAndFocusesItsField) {
    TempStore store;
    CChangePwdDlg dlg(*store);
    dlg.show();
    EXPECT_EQ(dlg.Title(), QStringLiteral("修改密码"));
    EXPECT_EQ(dlg.focusWidget(), Field(dlg, 1044));

    struct Step {
        const char* old;
        const char* typedNew;
        const char* repeat;
        const char* message;
        int nFocus;
    } steps[] = {
        {"abc", "1234", "1234", "原密码长度错误，请重新输入4-12位密码！", 1044},
        {"abcdefghijklm", "1234", "1234", "原密码长度错误，请重新输入4-12位密码！", 1044},
        {"90 318", "1234", "1234", "存在无效密码字符，请重新输入原密码！", 1044},
        {"907318", "123", "123", "新密码长错误，请重新输入4-12位密码！", 1042},
        {"907318", "", "", "新密码长错误，请重新输入4-12位密码！", 1042},
        {"907318", "12-34", "12-34", "存在无效密码字符，请重新输入新密码！", 1042},
        {"907318", "New12", "new12", "两次输入密码不一致，请重新输入新密码！", 1042},
        // The repeated field is not checked by itself: only compared with the new one.
        {"907319", "New12", "New12", "原密码错误，请重新输入密码！", 1044},
    };
    // Each step holds one mistake, in the order of the checks: the old field's length and
    // characters, the new field's length and characters, the match with the repetition, then the
    // old password against the store, which only the last step reaches.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        FillChange(dlg, s.old, s.typedNew, s.repeat);
        // Focus starts on the repeated field so each step shows where the dialog moves it.
        Field(dlg, 1043)->setFocus();
        CModalDriver driver;
        SeenMessage seen;
        AnswerNextMessage(driver, &seen);
        Button(dlg, 1)->click();
        EXPECT_EQ(seen.text, QString::fromUtf8(s.message));
        EXPECT_EQ(seen.nType, 16);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.focusWidget(), Field(dlg, s.nFocus));
    }
    // Nothing was stored by the refused attempts.
    EXPECT_TRUE(store->CheckPassword("907318"));
}

TEST(ChangePassword, ChangeHoldsAtOnceAndAfterARestart) {
    TempStore store;
    {
        CChangePwdDlg dlg(*store);
        dlg.show();
        FillChange(dlg, "907318", "Kid0Proof", "Kid0Proof");
        CModalDriver driver;
        Button(dlg, 1)->click();
        // No step was queued, so zero answered means no message box appeared.
        EXPECT_EQ(driver.Answered(), 0);  // no message
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
    }
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun == 0 ? "same run" : "after restart");
        // The second pass reopens the store, as after a restart of the program.
        if (nRun == 1) store.Open();
        CPasswordDlg gate(*store, QStringLiteral("907318"));
        gate.show();
        EXPECT_EQ(TryGate(gate, QStringLiteral("907318")).text, kWrong);
        EXPECT_EQ(TryGate(gate, QStringLiteral("Kid0Proof")).text, QString());
        EXPECT_EQ(gate.result(), QDialog::Accepted);
    }
}

TEST(ChangePassword, FailedSaveIsReportedAndTheDialogCloses) {
    TempStore store;
    // Another connection holds the database locked: the store's write cannot commit.
    const QString db = QDir(store.dir.path()).filePath(QStringLiteral("hkdata"));
    sqlite3* pLock = nullptr;
    // A second connection on the store's database file takes an exclusive transaction, so the
    // dialog's write cannot commit while it is held.
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &pLock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pLock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    CChangePwdDlg dlg(*store);
    dlg.show();
    FillChange(dlg, "907318", "abcd", "abcd");
    CModalDriver driver;
    SeenMessage seen;
    AnswerNextMessage(driver, &seen);
    Button(dlg, 1)->click();
    // The lock is released only after the click, once the failure has been reported.
    sqlite3_exec(pLock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(pLock);
    EXPECT_EQ(seen.text, QStringLiteral("系统错误，密码修改失败，请稍后再试！"));
    EXPECT_EQ(seen.nType, 16);
    // Even after a failed save the dialog closes as accepted.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The new password holds for this run; the file keeps the old one.
    EXPECT_TRUE(store->CheckPassword("abcd"));
    store.Open();
    EXPECT_TRUE(store->CheckPassword("907318"));
}

TEST(ChangePassword, CancelChangesNothing) {
    TempStore store;
    CChangePwdDlg dlg(*store);
    dlg.show();
    FillChange(dlg, "907318", "abcd", "abcd");
    CModalDriver driver;
    Button(dlg, 2)->click();
    // Cancelling shows no message, keeps the old password valid and leaves the typed new one
    // refused.
    EXPECT_EQ(driver.Answered(), 0);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(store->CheckPassword("907318"));
    EXPECT_FALSE(store->CheckPassword("abcd"));
}
