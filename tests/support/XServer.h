// XServer.h -- X helpers the end-to-end tests share: a private X server of a test's own, and
// the close request a window manager sends.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace xtest {

// Starts an X server of the test's own on a display number the server picks itself
// (-displayfd), so that no two tests, nor a server already running, can race for a number.
// command is the server and its options without a display (for example {"Xvfb", "-screen",
// "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}); its output goes to logFile (or is
// dropped when empty). On success sets *display to ":N" and returns the server's pid once it
// accepts connections; 0 when it did not come up within about ten seconds.
pid_t StartXServer(const std::vector<std::string>& command, std::string* display, const std::string& logFile = "");

// Ends a process started for a test: SIGTERM, then SIGKILL after five seconds; reaps it.
void EndProcess(pid_t pid);

// What a window manager sends when the player closes a window (WM_DELETE_WINDOW).
void SendCloseRequest(Display* display, Window window);

}  // namespace xtest
