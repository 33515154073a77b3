#include "pelmoraresources.h"

#include <QtGlobal>

void initPelmoraResources()
{
    // Outside any namespace: Q_INIT_RESOURCE names the registration functions rcc generated.
    Q_INIT_RESOURCE(pelmora_images);
    Q_INIT_RESOURCE(pelmora_translations);
    Q_INIT_RESOURCE(pelmora_styles);
}
