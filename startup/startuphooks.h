#pragma once

#include <functional>

class QMessageBox;

// Velanto's modal message boxes and its ends of the process go through here, so that a test can
// answer a box and see an end without losing its own process. Without a hook the box runs
// modally and the process ends.
class StartupHooks
{
public:
    // Runs a prepared box; the result is what exec() would return.
    using MessageHook = std::function<int(QMessageBox *box)>;
    using EndHook = std::function<void(int exitCode)>;

    static int runMessageBox(QMessageBox *box);
    // Ends the process at once with the code, without returning to the event loop.
    static void endProcess(int exitCode);

    // An empty hook restores the standard behaviour.
    static void setMessageHook(MessageHook hook);
    static void setEndHook(EndHook hook);
    static void resetHooks();
};
