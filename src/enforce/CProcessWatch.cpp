#include "enforce/CProcessWatch.h"

#include "enforce/CProcessScanner.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace hk {

CProcessWatch::CProcessWatch(IProcessRegistry& registry, IProcessTable& table, IProcessEvents& events,
                             IProcessEventSink& sink, ProcessWatchOptions options)
    : m_registry(registry), m_table(table), m_events(events), m_sink(sink), m_opt(std::move(options)) {}

CProcessWatch::~CProcessWatch() { Stop(); }

void CProcessWatch::Start() {
    if (m_createThread.joinable() || m_deleteThread.joinable()) return;
    m_bDestroyed = false;
    m_pCreateWatch = m_pDeleteWatch = true;
    m_nCreateMode = m_nDeleteMode = Mode::Starting;
    m_createThread = std::thread([this] { WatchProcesses(false); });
    m_deleteThread = std::thread([this] { WatchProcesses(true); });
}

void CProcessWatch::Stop() {
    m_bDestroyed = true;
    while (m_pCreateWatch || m_pDeleteWatch) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (m_createThread.joinable()) m_createThread.join();
    if (m_deleteThread.joinable()) m_deleteThread.join();
}

void CProcessWatch::Diagnostic(const std::string& line) {
    if (m_opt.diagnostic) {
        m_opt.diagnostic(line);
    } else {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

void CProcessWatch::WatchProcesses(bool bDeletion) {
    std::atomic<Mode>& mode = bDeletion ? m_nDeleteMode : m_nCreateMode;
    ProcessEventsError err;
    std::unique_ptr<IProcessEventSource> source = m_events.OpenFeed(bDeletion, err);
    if (source) {
        mode = Mode::Events;
    } else {
        Diagnostic((err.step == ProcessEventsError::Open ? "初始化COM库组件失败。错误码：" : "创建IWbemLocator对象失败！错误码：") +
                   std::to_string(err.code));
        source = m_events.OpenPolling(bDeletion, m_opt.nPollMs, err);
        if (source) mode = Mode::Polling;
    }

    std::vector<ProcessEvent> events;
    std::vector<std::pair<uint32_t, std::string>> ended;
    while (source && !m_bDestroyed) {
        events.clear();
        if (!source->Wait(m_opt.nWaitMs, events)) break;
        bool bArm = false;
        for (const ProcessEvent& e : events) {
            if (m_bDestroyed) break;
            switch (e.kind) {
                case ProcessEvent::Start:
                    if (!e.path.empty()) bArm |= AttachProcess(m_registry, m_table, e.pid, e.path);
                    break;
                case ProcessEvent::End: {
                    // The kernel reports the end of a program's main thread under the process id
                    // while its other threads run on (and its executable can no longer be read,
                    // so no scan would attach it again): a pinned process that has not ended
                    // stays attached until its pin shows the end.
                    std::string path;
                    if (m_table.PinnedPath(e.pid, path) && !m_table.Unpin(e.pid)) {
                        bArm = true;
                        break;
                    }
                    bArm |= m_registry.UnregisterProcess(path, e.pid);
                    break;
                }
                case ProcessEvent::Lost:
                    bArm = true;  // the re-tick's full scan catches up
                    break;
            }
        }
        if (bDeletion) {
            // Attached processes whose end was not reported: the kernel dropped the event, or
            // the process came and went between two comparisons of the fallback.
            ended.clear();
            m_table.TakeEndedPins(ended);
            for (const auto& [pid, path] : ended) bArm |= m_registry.UnregisterProcess(path, pid);
        }
        if (bArm && !m_bDestroyed) m_sink.OnProcessEvent();
    }
    source.reset();
    mode = Mode::Ended;
    (bDeletion ? m_pDeleteWatch : m_pCreateWatch) = false;
}

}  // namespace hk
