/*
 * Turns SIGTERM and SIGINT into one byte each on a non-blocking pipe and returns its read end (-1
 * if the pipe fails), so a loop can wait on it.
 */
#include "platform/TerminationSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace hk {

namespace {
int g_writeFd = -1;

// With a full pipe the non-blocking write fails, and the byte is dropped instead of blocking the
// handler.
void OnSignal(int) {
    const char c = 1;
    if (g_writeFd >= 0) {
        [[maybe_unused]] const ssize_t n = write(g_writeFd, &c, 1);
    }
}
}  // namespace

int InstallTerminationSignalPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    g_writeFd = fds[1];
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    return fds[0];
}

}  // namespace hk
