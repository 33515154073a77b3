#pragma once

#include <functional>

class QDialog;

// Every modal run of Dokari (its message boxes and questions) goes through here, so that a test
// can answer in place of the user. Without a hook the dialog runs modally as usual.
class DokariDialogs
{
public:
    // Runs a dialog modally; the result is what exec() would return (for a message box, the
    // standard button that closed it).
    using ExecHook = std::function<int(QDialog *dialog)>;

    static int exec(QDialog *dialog);
    // An empty hook restores the modal run.
    static void setExecHook(ExecHook hook);
};
