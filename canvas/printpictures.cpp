/*
 * Decodes the pictures that go into print output, cropped and scaled while they are read so that
 * no more pixels are kept than will print. A request goes to the installed source when there is
 * one and is otherwise decoded on the spot. The size to ask for comes from the file header, before
 * any pixels are read.
 */
#include "printpictures.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QImageReader>

namespace Gui {

namespace {
PrintPictures::Source *installed = nullptr;
} // namespace

size_t qHash(const PrintPicture &picture, size_t seed)
{
    return qHashMulti(seed, picture.path, picture.clip.x(), picture.clip.y(), picture.clip.width(),
                      picture.clip.height(), picture.size.width(), picture.size.height());
}

PrintPictures::Source::~Source() = default;

QImage PrintPictures::decode(const PrintPicture &request)
{
    // Only a regular file: a named pipe at the path would block the reader for good.
    if (request.isNull() || !QFileInfo(request.path).isFile())
        return QImage();
    QImageReader reader(request.path);
    return decode(reader, request.clip, request.size);
}

QImage PrintPictures::decode(QImageReader &reader, const QRect &clip, const QSize &size)
{
    if (!clip.isNull())
        reader.setClipRect(clip);
    // Qt applies the scaled size to the clipped part, not to the whole picture, so size is the
    // final size of clip.
    if (!size.isEmpty())
        reader.setScaledSize(size);
    return reader.read();
}

QImage PrintPictures::picture(const PrintPicture &request)
{
    if (installed)
        return installed->take(request);
    return decode(request);
}

QSize PrintPictures::naturalSize(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QSize();
    QImageReader reader(path);
    return reader.canRead() ? reader.size() : QSize();
}

QSize PrintPictures::printSize(const QSize &part, const QSize &target, bool stretch)
{
    if (part.isEmpty() || target.isEmpty())
        return part;
    if (stretch)
        return part.boundedTo(target);
    // For a part of 4000 x 3000 and a target of 1000 x 1000 this gives 1333 x 1000. For 800 x 600
    // and 1000 x 500 it would give 1000 x 750, an enlargement, so the part keeps its own size.
    const QSize filled = part.scaled(target, Qt::KeepAspectRatioByExpanding);
    if (filled.width() > part.width() || filled.height() > part.height())
        return part;
    return filled;
}

PrintPicture PrintPictures::stretched(const QString &path, const QSize &target)
{
    const QSize natural = naturalSize(path);
    // With an empty size in the request, decode() reads the picture unscaled.
    if (!natural.isValid())
        return {path, QRect(), QSize()};
    return {path, QRect(), printSize(natural, target, true)};
}

void PrintPictures::setSource(Source *source)
{
    installed = source;
}

PrintPictures::Source *PrintPictures::source()
{
    return installed;
}

} // namespace Gui
