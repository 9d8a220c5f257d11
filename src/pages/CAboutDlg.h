#pragma once
// The About box (100): program icon, name, slogan, version and links to the vendor's site.

#include "widgets/CSkinDialog.h"

namespace hk {

class CAppConfig;
class CHyperLink;

class CAboutDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kVersionId = 1056;
    static constexpr int kHomeLinkId = 1037;
    static constexpr int kContactLinkId = 1048;

    explicit CAboutDlg(const CAppConfig& config, QWidget* parent = nullptr);
};

}  // namespace hk
