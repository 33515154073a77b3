/*
 * Gives the whole process one holder of background pictures, created at first use, and hands each
 * call on to it; load() supplies the decoding as a QImage.
 */
#include "backgroundpictures.h"

#include "sharedpictures.h"

namespace Gui {

namespace {

SharedPictures<QImage> &held()
{
    static SharedPictures<QImage> pictures;
    return pictures;
}

} // namespace

QImage BackgroundPictures::load(const QString &path)
{
    return held().load(path, [](const QString &file) { return QImage(file); });
}

void BackgroundPictures::keep(const QString &path, const QImage &picture)
{
    held().keep(path, picture);
}

void BackgroundPictures::dropUnused()
{
    held().dropUnused();
}

int BackgroundPictures::count()
{
    return held().count();
}

} // namespace Gui
