#include "borderpictures.h"

#include "sharedpictures.h"

#include <QImage>

namespace Gui {

namespace {

SharedPictures<QPixmap> &held()
{
    static SharedPictures<QPixmap> pictures;
    return pictures;
}

} // namespace

QPixmap BorderPictures::load(const QString &path)
{
    // not QPixmap(file): the toolkit's own pixmap cache would hold every border for good
    return held().load(path, [](const QString &file) { return QPixmap::fromImage(QImage(file)); });
}

void BorderPictures::keep(const QString &path, const QPixmap &picture)
{
    held().keep(path, picture);
}

void BorderPictures::dropUnused()
{
    held().dropUnused();
}

int BorderPictures::count()
{
    return held().count();
}

} // namespace Gui
