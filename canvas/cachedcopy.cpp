/*
 * Makes scaled or reduced copies of pictures, from a file or from bytes in memory, and writes them
 * to a folder. A first reader probes the header for the natural size, the target size is computed
 * from it, and a second reader decodes straight to that target through PrintPictures. When the
 * header gives no size, the picture is decoded whole and scaled afterwards. Failures come back as
 * null images or false, and nothing is kept between calls.
 */
#include "cachedcopy.h"

#include "printpictures.h"

#include <filewriter.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>

namespace Gui {

namespace {

using Opener = std::function<void(QImageReader &)>;

// Opens a reader on the bytes afresh each time: a probe, then the reader that decodes.
Opener bytesOpener(QBuffer &buffer, const QByteArray &format)
{
    // The buffer is captured by reference, so it must outlive the opener; callers keep both in the
    // same scope.
    return [&buffer, format](QImageReader &reader) {
        // Closing and reopening puts the position back to the start, which the previous reader has
        // moved.
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setDecideFormatFromContent(true);
    };
}

// The natural size its header tells, invalid when it tells none.
QSize probedSize(const Opener &open)
{
    QImageReader probe;
    open(probe);
    return probe.canRead() ? probe.size() : QSize();
}

} // namespace

bool CachedCopy::write(const QImage &picture, const QString &path, const QString &folder)
{
    // Without a folder there is nothing to confine the copy to, so nothing is written.
    if (folder.isEmpty())
        return false;
    return FileWriter::writeImage(picture, {path, folder, true});
}

QImage CachedCopy::scaled(const QString &original, const QSize &size, const PartOf &partOf)
{
    if (!QFileInfo(original).isFile())
        return QImage();
    return scaledWith([&original](QImageReader &reader) { reader.setFileName(original); }, size, partOf, nullptr);
}

QImage CachedCopy::scaled(const QByteArray &bytes, const QByteArray &format, const QSize &size,
                          const PartOf &partOf, QRect *part)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return scaledWith(bytesOpener(buffer, format), size, partOf, part);
}

// The result covers size but is not cut to it, so one side may be longer than asked.
QImage CachedCopy::scaledWith(const std::function<void(QImageReader &)> &open, const QSize &size,
                              const PartOf &partOf, QRect *shownPart)
{
    // Checked before anything is opened; a side of exactly MaxSide is still accepted.
    if (size.isEmpty() || size.width() > MaxSide || size.height() > MaxSide)
        return QImage();
    // The probe has to be finished before the second open: for bytes, both readers share one
    // buffer, and opening rewinds it.
    const QSize natural = probedSize(open);
    QImageReader reader;
    open(reader);
    if (!natural.isValid() || natural.isEmpty()) {
        // formats whose header tells no size are decoded whole, as they always were
        QImage picture = reader.read();
        if (picture.isNull())
            return QImage();
        // Without a header size, the part can only be chosen once the decoded picture tells its
        // dimensions.
        const QRect part = partOf ? partOf(picture.size()) : picture.rect();
        if (shownPart)
            *shownPart = part;
        if (partOf)
            picture = picture.copy(part);
        return picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    const QRect whole(QPoint(0, 0), natural);
    const QRect part = partOf ? partOf(natural) : whole;
    if (part.isEmpty())
        return QImage();
    // Set before decoding, so a filled part does not mean success; the returned image has to be
    // checked.
    if (shownPart)
        *shownPart = part;
    // the size QImage::scaled gives the part
    const QSize target = part.size().scaled(size, Qt::KeepAspectRatioByExpanding).expandedTo(QSize(1, 1));
    return PrintPictures::decode(reader, part == whole ? QRect() : part, target);
}

QImage CachedCopy::reduced(const QString &original)
{
    if (!QFileInfo(original).isFile())
        return QImage();
    const QSize natural = PrintPictures::naturalSize(original);
    // formats whose header tells no size are decoded whole, as they always were
    if (!natural.isValid() || natural.isEmpty())
        return reduced(QImage(original));
    // Empty when the picture is under 10 pixels high, which ends in a null image instead of a
    // decode.
    const QSize size = reducedSize(natural);
    return size.isEmpty() ? QImage() : PrintPictures::decode({original, QRect(), size});
}

QImage CachedCopy::reduced(const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    const Opener open = bytesOpener(buffer, format);
    const QSize natural = probedSize(open);
    QImageReader reader;
    open(reader);
    // formats whose header tells no size are decoded whole
    if (!natural.isValid() || natural.isEmpty())
        return reduced(reader.read());
    const QSize size = reducedSize(natural);
    return size.isEmpty() ? QImage() : PrintPictures::decode(reader, QRect(), size);
}

// For example, 4000 x 3000 gives height 900, factor 0.3 and width 1200.
QSize CachedCopy::reducedSize(const QSize &natural)
{
    const int height = reducedHeight(natural.height());
    if (height <= 0)
        return QSize();
    // the width QImage::scaledToHeight gives
    const double factor = double(height) / double(natural.height());
    // A very narrow picture keeps one pixel of width: 1 x 1000 becomes 1 x 300, not 0 x 300.
    return QSize(std::max(1, qRound(factor * natural.width())), height);
}

QImage CachedCopy::reduced(const QImage &picture)
{
    // A null picture has height 0 and so yields null here, which lets callers pass on a failed
    // read unchecked.
    const int height = reducedHeight(picture.height());
    if (height <= 0)
        return QImage();
    return picture.scaledToHeight(height, Qt::SmoothTransformation);
}

int CachedCopy::reducedHeight(int height)
{
    // Dividing first drops the last digit: 1999 gives 199 * 3 = 597, and 9 gives 0. Multiplying
    // first would give other sizes, and a copy for pictures under 10 pixels.
    return (height / 10) * 3;
}

} // namespace Gui

