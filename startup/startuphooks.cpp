#include "startuphooks.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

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
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructors: the process objects of the programs started must not end them.
    std::_Exit(exitCode);
}

void StartupHooks::setMessageHook(MessageHook hook) { messageHook = std::move(hook); }
void StartupHooks::setEndHook(EndHook hook) { endHook = std::move(hook); }

void StartupHooks::resetHooks()
{
    messageHook = nullptr;
    endHook = nullptr;
}
