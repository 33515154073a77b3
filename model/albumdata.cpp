/*
 * Creates an album's empty pages and deletes whatever its three lists still hold at destruction.
 */
#include "albumdata.h"

#include "pagedata.h"
#include "templatepagedata.h"

AlbumData::AlbumData() = default;

// Fractions are cut off: 578.9 becomes 578.
AlbumData::AlbumData(int pageCount, double width, double height)
    : pageWidth(static_cast<int>(width))
    , pageHeight(static_cast<int>(height))
    , coverWidth(static_cast<int>(width))
    , coverHeight(static_cast<int>(height))
{
    appendEmptyPages(pageCount);
}

AlbumData::~AlbumData()
{
    // A record may stand in these lists only once, or it is deleted twice.
    qDeleteAll(pages);
    qDeleteAll(specialPages);
    qDeleteAll(templatePages);
}

void AlbumData::appendEmptyPages(int count)
{
    for (int i = 0; i < count; ++i)
        pages.append(new PageData);
}
