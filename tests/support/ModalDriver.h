#pragma once
// Drives modal dialogs from a test without blocking it: a timer watches for the next modal
// window that appears and hands it to a callback, which answers it. A modal window nobody
// answers is closed after a time-out, so a test fails instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace hk::test {

class CModalDriver {
public:
    using FnAnswer = std::function<void(QWidget*)>;

    CModalDriver() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    // Answers the next modal windows, in order, with these callbacks.
    void Then(FnAnswer fn) { m_queue.push_back(std::move(fn)); }

    int Answered() const { return m_nAnswered; }
    int Unanswered() const { return m_nUnanswered; }

private:
    void Poll() {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || pModal == m_pLast) {
            if (pModal && ++m_nTicks > 1000) {  // about 5 s without an answer
                ++m_nUnanswered;
                if (auto* pDlg = qobject_cast<QDialog*>(pModal)) pDlg->reject();
                else pModal->close();
                m_nTicks = 0;
            }
            if (!pModal) m_pLast = nullptr;
            return;
        }
        m_nTicks = 0;
        if (m_queue.empty()) {
            m_pLast = pModal;
            return;
        }
        FnAnswer fn = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
        ++m_nAnswered;
        m_pLast = pModal;
        fn(pModal);
    }

    QTimer m_timer;
    std::vector<FnAnswer> m_queue;
    QPointer<QWidget> m_pLast;
    int m_nTicks = 0;
    int m_nAnswered = 0;
    int m_nUnanswered = 0;
};

}  // namespace hk::test
