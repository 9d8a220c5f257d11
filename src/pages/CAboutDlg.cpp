/*
 * Builds the About dialog's fixed content at dialog-unit positions: the program icon, the name in
 * a larger bold font, the slogan and version text, a separator and two hyperlinks. Both link
 * addresses come from the configured vendor site. A link that fails to open has its message shown
 * as a warning box owned by this dialog.
 */
#include "pages/CAboutDlg.h"

#include "common/CAppConfig.h"
#include "common/HkBuildConfig.h"
#include "notify/CMessageBoxDlg.h"
#include "widgets/CHyperLink.h"
#include "widgets/HkResources.h"
#include "widgets/SkinStyle.h"

#include <QLabel>

namespace hk {

CAboutDlg::CAboutDlg(const CAppConfig& config, QWidget* parent)
    : CSkinDialog(parent, QSize(152, 98), QStringLiteral("关于")) {
    setObjectName(QStringLiteral("100"));
    auto* pIcon = new QLabel(this);
    pIcon->setObjectName(QStringLiteral("128"));
    pIcon->setPixmap(LoadIconResource(res::kIconProgram).pixmap(QSize(32, 32)));
    // The icon's position is converted from dialog units, but its 32x32 size is in pixels.
    pIcon->setGeometry(skin::DluX(12), skin::DluY(28), 32, 32);

    QLabel* pName = AddStatic(-1, QStringLiteral("Hourkeep"), QRect(40, 26, 100, 11));
    QFont nameFont = pName->font();
    nameFont.setBold(true);
    nameFont.setPixelSize(nameFont.pixelSize() + 2);
    pName->setFont(nameFont);
    AddStatic(-1, QStringLiteral("合理使用电脑、合理安排上网"), QRect(40, 39, 110, 11));
    AddStatic(kVersionId, QStringLiteral(HK_VERSION_TEXT), QRect(40, 51, 60, 11));
    AddSeparator(-1, QRect(6, 67, 140, 1));

    const QString site = QString::fromStdString(config.Get(CAppConfig::kVendorSite));
    auto* pHome = new CHyperLink(kHomeLinkId, QStringLiteral("访问官网"), this);
    pHome->move(skin::DluX(30), skin::DluY(76));
    pHome->SetURL(site);
    auto* pContact = new CHyperLink(kContactLinkId, QStringLiteral("联系我们"), this);
    pContact->move(skin::DluX(88), skin::DluY(76));
    // The contact link appends /contact to the same configured site address.
    pContact->SetURL(site + QStringLiteral("/contact"));
    for (CHyperLink* pLink : {pHome, pContact}) {
        // Both links share one handler, which shows the failure text with the default caption and
        // a warning picture.
        connect(pLink, &CHyperLink::OpenFailed, this,
                [this](const QString& message) { ShowMessageBox(this, message, QString(), kMbOk | kMbIconWarning); });
    }
}

}  // namespace hk
