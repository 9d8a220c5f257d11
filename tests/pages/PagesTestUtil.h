#pragma once
// A store in a temporary folder for the dialog tests, and a way to read the messages a dialog
// shows while it is driven.

#include "notify/CMessageBoxDlg.h"
#include "store/CDataStore.h"
#include "support/ModalDriver.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace hk::test {

struct TempStore {
    QTemporaryDir dir;
    std::unique_ptr<CDataStore> pStore;

    TempStore() { Open(); }
    // Closes the store and opens the same folder again, as a restart of the program does.
    void Open() {
        pStore.reset();
        StoreOptions options;
        options.dir = dir.path().toStdString();
        options.firstRunPassword = "907318";
        options.hashOpsLimit = 1;  // the smallest hash cost keeps the tests fast
        options.hashMemLimit = 8192;
        pStore = std::make_unique<CDataStore>(std::move(options));
    }
    CDataStore& operator*() { return *pStore; }
    CDataStore* operator->() { return pStore.get(); }
};

// One message box that a dialog showed.
struct SeenMessage {
    QString text;
    QString caption;
    int nType = -1;
};

// Answers the next message box with OK, recording it.
inline void AnswerNextMessage(CModalDriver& driver, SeenMessage* pSeen) {
    driver.Then([pSeen](QWidget* w) {
        auto* pBox = qobject_cast<CMessageBoxDlg*>(w);
        if (!pBox) {
            pSeen->text = QStringLiteral("<not a message box: %1>").arg(w->objectName());
            if (auto* pDlg = qobject_cast<QDialog*>(w)) pDlg->reject();
            return;
        }
        pSeen->text = pBox->Text();
        pSeen->caption = pBox->windowTitle();
        pSeen->nType = pBox->Type();
        pBox->Button(0)->click();
    });
}

}  // namespace hk::test
