// hk_gallery: shows each skinned dialog of the program in turn and saves a picture of it, so the
// look can be checked without running the whole program. Usage: hk_gallery OUTPUT_DIR
// The dialogs work on a throw-away database in a temporary folder.

#include "common/CAppConfig.h"
#include "notify/CMessageBoxDlg.h"
#include "pages/CAboutDlg.h"
#include "pages/CChangePwdDlg.h"
#include "pages/CConfigDlg.h"
#include "pages/CPasswordDlg.h"
#include "store/CDataStore.h"
#include "widgets/CBalloonTip.h"
#include "widgets/CButtonST.h"
#include "widgets/UrlOpener.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// The folder the pictures go to; main sets it from argv[1] before any Save.
QString g_outDir;
// The count of pictures written successfully; main exits with 1 when it stays 0.
int g_nSaved = 0;

// Runs the event loop a fixed five times, so that show, layout and paint events posted by earlier
// events are handled before a picture is taken.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Writes name.png into g_outDir. On success the path goes to stdout and the count rises; on
// failure only an error goes to stderr.
bool Save(const QPixmap& pix, const QString& name) {
    const QString path = QDir(g_outDir).filePath(name + QStringLiteral(".png"));
    if (!pix.save(path)) {
        std::fprintf(stderr, "hk_gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    ++g_nSaved;
    return true;
}

// Shows the dialog without a modal loop, lets it paint, saves it and closes it.
void Shoot(QDialog& dlg, const QString& name, const std::function<void()>& prepare = {}) {
    // The dialog is shown rather than run with exec, so the call returns and the same dialog can
    // be shot again, as the password dialog is.
    dlg.show();
    Settle();
    // prepare runs after the first settle, so it acts on child widgets that are visible and laid
    // out; the second settle lets its changes repaint.
    if (prepare) {
        prepare();
        Settle();
    }
    Save(dlg.grab(), name);
    // The dialog is only hidden; the caller's block owns it and destroys it.
    dlg.hide();
}

// Sends w a synthetic enter event at its local point (5,5), with the window and global positions
// derived from that point, so the hover look is drawn without a real mouse.
void Hover(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), w->mapTo(w->window(), QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &enter);
}

void ShootMessageBox(int nType, const QString& text, const QString& caption, const QString& name) {
    // The box is built directly instead of through ShowMessageBox, whose modal exec would block
    // until answered.
    hk::CMessageBoxDlg box(nullptr, text, caption, nType);
    Shoot(box, name);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hk_gallery OUTPUT_DIR\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders; a failure here only shows up later as failed
    // saves.
    QDir().mkpath(g_outDir);
    // Replaces the URL opener with a lambda that ignores the URL and returns a fixed value, so no
    // link in the dialogs opens anything.
    hk::SetUrlOpener([](const QUrl&) { return 33; });

    // The temporary folder and the store built on it live until main returns, so every dialog
    // works on a fresh database that is removed at exit.
    QTemporaryDir tmp;
    hk::StoreOptions options;
    options.dir = tmp.path().toStdString();
    hk::CDataStore store(options);
    const hk::CAppConfig config;

    {
        // Each dialog gets its own block, so it is destroyed before the next one is built.
        hk::CPasswordDlg dlg(store, QString::fromStdString(config.Get(hk::CAppConfig::kFirstRunPassword)));
        Shoot(dlg, QStringLiteral("password"));
        // Types a password, then sends enter events to the children named "1" and "3" so the
        // picture shows their hover state.
        Shoot(dlg, QStringLiteral("password-ok-hover"), [&] {
            dlg.Field()->setText(QStringLiteral("1234"));
            Hover(dlg.findChild<QWidget*>(QStringLiteral("1")));
            Hover(dlg.findChild<QWidget*>(QStringLiteral("3")));
        });
    }
    {
        hk::CChangePwdDlg dlg(store);
        Shoot(dlg, QStringLiteral("change-password"));
    }
    {
        hk::CConfigDlg dlg(store);
        Shoot(dlg, QStringLiteral("settings"), [&] { Hover(dlg.findChild<QWidget*>(QStringLiteral("2"))); });
    }
    {
        hk::CAboutDlg dlg(config);
        Shoot(dlg, QStringLiteral("about"));
    }

    ShootMessageBox(hk::kMbOk | hk::kMbIconInformation, QStringLiteral("没找到帮助文档"), QString(),
                    QStringLiteral("msgbox-info"));
    ShootMessageBox(hk::kMbOk | hk::kMbIconError, QStringLiteral("密码错误，请重新输入密码！"), QStringLiteral("Hourkeep"),
                    QStringLiteral("msgbox-error"));
    ShootMessageBox(hk::kMbYesNo | hk::kMbIconQuestion, QStringLiteral("您确定要退出该应用程序吗?"), QString(),
                    QStringLiteral("msgbox-question"));
    ShootMessageBox(hk::kMbOk | hk::kMbIconWarning, QStringLiteral("失败! 请确认用户权限."), QString(),
                    QStringLiteral("msgbox-warning"));
    ShootMessageBox(hk::kMbAbortRetryIgnore, QStringLiteral("下载失败.(1003)\n第二行说明文字\n第三行"), QStringLiteral("升级"),
                    QStringLiteral("msgbox-abort-retry-ignore"));
    ShootMessageBox(hk::kMbYesNoCancel | hk::kMbIconWarning,
                    QStringLiteral("这是一条很长的单行消息，用来检查消息框会不会随着文字变宽，并且左边给图片留出位置。"),
                    QString(), QStringLiteral("msgbox-wide"));

    // The balloon, drawn inside its own shape over a page-coloured background.
    {
        const QPoint anchor(400, 300);
        hk::CBalloonTip* pTip =
            hk::CBalloonTip::Show(anchor, QRect(340, 300, 120, 20), 7, 15, QStringLiteral("配置变更，请重新启动"));
        Settle();
        if (pTip) {
            QPixmap pix(pTip->size());
            pix.fill(QColor(226, 252, 226));
            // Rendering through the tip's mask paints only its shaped region and leaves the fill
            // colour around it.
            pTip->render(&pix, QPoint(), pTip->mask());
            Save(pix, QStringLiteral("balloon"));
            // And the real screen, where the window system composes it (empty on platforms
            // without a screen to read).
            if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
                // Grabs a 400x200 area of the whole screen, centred horizontally on the anchor and
                // starting 150 pixels above it.
                const QPixmap screen = pScreen->grabWindow(0, anchor.x() - 200, anchor.y() - 150, 400, 200);
                // The screen picture is saved only on the xcb platform and only when the grab
                // returned pixels.
                if (!screen.isNull() && QGuiApplication::platformName() == QLatin1String("xcb"))
                    Save(screen, QStringLiteral("balloon-on-screen"));
            }
            pTip->close();
        }
    }

    // Button states side by side: normal, hover, checked (check-box mode), disabled.
    {
        // A stack widget: the buttons created with new are its children, so they are deleted with
        // it at the end of the block.
        QWidget strip;
        strip.setAutoFillBackground(true);
        QPalette pal = strip.palette();
        pal.setColor(QPalette::Window, Qt::white);
        strip.setPalette(pal);
        strip.resize(360, 40);
        const char* texts[] = {"确认", "确认", "开关", "取消"};
        hk::CButtonST* buttons[4];
        for (int i = 0; i < 4; ++i) {
            buttons[i] = new hk::CButtonST(1, QString::fromUtf8(texts[i]), &strip);
            buttons[i]->setGeometry(8 + i * 88, 8, 80, 26);
            buttons[i]->SetIcon(i == 3 ? 171 : 170, i == 3 ? 171 : 170);
            buttons[i]->SetColor(hk::CButtonST::BTNST_COLOR_BK_IN, QColor(34, 139, 34));
            buttons[i]->SetColor(hk::CButtonST::BTNST_COLOR_FG_IN, Qt::white);
            for (int c : {hk::CButtonST::BTNST_COLOR_BK_OUT, hk::CButtonST::BTNST_COLOR_BK_FOCUS})
                buttons[i]->SetColor(c, Qt::white);
            for (int c : {hk::CButtonST::BTNST_COLOR_FG_OUT, hk::CButtonST::BTNST_COLOR_FG_FOCUS})
                buttons[i]->SetColor(c, QColor(34, 139, 34));
        }
        // Of the four buttons, only the third is in check-box mode and checked, and only the
        // fourth is disabled; the second alone is hovered below.
        buttons[2]->SetCheckBoxMode(true);
        buttons[2]->SetCheck(1);
        buttons[3]->setEnabled(false);
        strip.show();
        Settle();
        Hover(buttons[1]);
        Settle();
        Save(strip.grab(), QStringLiteral("buttons"));
    }

    std::printf("%d pictures\n", g_nSaved);
    // Nonzero only when no picture at all could be written; partial failures still exit with 0.
    return g_nSaved > 0 ? 0 : 1;
}
