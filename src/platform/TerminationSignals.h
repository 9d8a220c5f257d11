#pragma once

namespace hk {

// Routes SIGTERM and SIGINT into a pipe and returns its read end (-1 on failure); each signal
// writes one byte. The caller watches the descriptor in its event loop.
int InstallTerminationSignalPipe();

}  // namespace hk
