/*
 * Links a drag to the box it left; the class cast turns foreign data away.
 */
#include "boxdragdata.h"

#include "container.h"

namespace Gui {

BoxDragData::BoxDragData(Container *box)
    : m_box(box)
{
}

Container *BoxDragData::sourceOf(const QMimeData *data)
{
    const auto *own = qobject_cast<const BoxDragData *>(data);
    return own ? own->box() : nullptr;
}

} // namespace Gui
