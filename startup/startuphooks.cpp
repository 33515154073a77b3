#include "startuphooks.h"

#include <platform.h>

#include <QMessageBox>


namespace {
StartupHooks::MessageHook messageHook;
StartupHooks::EndHook endHook;
} // namespace

int StartupHooks::runMessageBox(QMessageBox *box)
{
    if (messageHook)
        return messageHook(box);
    return box->exec();
}

void StartupHooks::endProcess(int exitCode)
{
    if (endHook) {
        endHook(exitCode);
        return;
    }
    // No destructors: the process objects of the programs started must not end them.
    Platform::exitNow(exitCode);
}

void StartupHooks::setMessageHook(MessageHook hook) { messageHook = std::move(hook); }
void StartupHooks::setEndHook(EndHook hook) { endHook = std::move(hook); }

void StartupHooks::resetHooks()
{
    messageHook = nullptr;
    endHook = nullptr;
}
