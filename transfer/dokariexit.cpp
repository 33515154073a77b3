#include "dokariexit.h"

#include <cstdio>
#include <cstdlib>

namespace {
DokariExit::EndHook endHook;
} // namespace

void DokariExit::endProcess(int exitCode)
{
    if (endHook) {
        endHook(exitCode);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // At once: the transfer threads and nested loops are not unwound, as a run that ends in
    // the middle of a modal box must not return into it.
    std::_Exit(exitCode);
}

void DokariExit::setEndHook(EndHook hook)
{
    endHook = std::move(hook);
}
