#pragma once

#include <functional>

// The ends of a Dokari run: an upload, a question or a cancel ends the process at once with
// exit code 0, from wherever it is (nested modal loops included), without returning through
// main. A test replaces the end with a hook that records it; the caller then stops its work.
class DokariExit
{
public:
    using EndHook = std::function<void(int exitCode)>;

    // Releases every package lock of the process, flushes standard output and ends the
    // process, or calls the hook.
    static void endProcess(int exitCode = 0);
    static void setEndHook(EndHook hook);
};
