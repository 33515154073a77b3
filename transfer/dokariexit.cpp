#include "dokariexit.h"

#include "packagelock.h"
#include "platform.h"

namespace {
DokariExit::EndHook endHook;
} // namespace

void DokariExit::endProcess(int exitCode)
{
    // Whichever job ends the run, no package stays locked for the pending-order check.
    PackageLock::releaseAll();
    if (endHook) {
        endHook(exitCode);
        return;
    }
    // At once: the transfer threads and nested loops are not unwound, as a run that ends in
    // the middle of a modal box must not return into it.
    Platform::exitNow(exitCode);
}

void DokariExit::setEndHook(EndHook hook)
{
    endHook = std::move(hook);
}
