/*
 * Deletes the boxes a page owns, which needs ContainerData complete here.
 */
#include "pagedata.h"

#include "containerdata.h"

PageData::~PageData()
{
    qDeleteAll(containers);
}

void PageData::appendContainer(ContainerData *container)
{
    containers.append(container);
}
