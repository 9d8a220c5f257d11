#pragma once

namespace hk {

// Writes text and caption to standard error, shows them in a message box when a display is
// available, and ends the process with status 1. Never returns.
[[noreturn]] void ShowFatalAndExit(int argc, char** argv, const char* text, const char* caption);

// Makes SIGTERM and SIGINT end the running Qt event loop cleanly.
void QuitOnTerminationSignals();

}  // namespace hk
