#include "dokarioutput.h"

#include <cstdio>

namespace DokariOutput {

void say(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace DokariOutput
