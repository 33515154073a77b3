#include "velantoresources.h"

#include <QtGlobal>

void initVelantoResources()
{
    Q_INIT_RESOURCE(velanto_images);
    Q_INIT_RESOURCE(velanto_styles);
}
