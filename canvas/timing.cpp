/*
 * Builds the shared record on the first call to timing().
 */
#include "timing.h"

namespace Gui {

Timing &timing()
{
    static Timing record;
    return record;
}

} // namespace Gui
