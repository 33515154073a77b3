/*
 * Encodes text in the local 8-bit charset and flushes stdout per call.
 */
#include "dokariconsole.h"

#include <cstdio>

void DokariConsole::say(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}
