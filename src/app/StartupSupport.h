#pragma once

namespace hk {

// Writes text and caption to standard error, shows them in a message box when a display is
// available, and ends the process with status 1. Never returns.
[[noreturn]] void ShowFatalAndExit(int argc, char** argv, const char* text, const char* caption);

// Makes SIGTERM and SIGINT, delivered through the pipe of InstallTerminationSignalPipe, end the
// running Qt event loop cleanly. A signal that came before the loop ran ends it as soon as it runs.
void QuitOnTerminationSignals(int signalFd);

}  // namespace hk
