/*
 * Keeps one process-wide hook that replaces the modal run; a null dialog is rejected before the
 * hook is asked.
 */
#include "dokaridialogs.h"

#include <QDialog>

namespace {
DokariDialogs::ExecHook execHook;
} // namespace

int DokariDialogs::exec(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (execHook)
        return execHook(dialog);
    return dialog->exec();
}

void DokariDialogs::setExecHook(ExecHook hook)
{
    execHook = std::move(hook);
}
