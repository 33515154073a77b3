/*
 * Registers Dokari's two compiled-in resource sets, pictures and styles, on request.
 */
#include "dokariresources.h"

#include <QtGlobal>

void initDokariResources()
{
    Q_INIT_RESOURCE(dokari_images);
    Q_INIT_RESOURCE(dokari_styles);
}
