#pragma once

#include <QRect>
#include <QSize>

#include <functional>

class QByteArray;
class QImage;
class QImageReader;
class QString;

namespace Gui {

// The scaled copies the canvas keeps in the album's "snapshoot" folders. A copy is written
// whole or not at all, in the format its file name's suffix names; a failure only means it is
// made again next time. Copies are decoded at their own size: only the part they show is read,
// and a large photo is never decoded whole for them (safe on any thread).
class CachedCopy
{
public:
    // The largest side of a page or a box, so of a copy: a record asking for more is damaged, and
    // its copy would take more memory than a machine has.
    static constexpr int MaxSide = 10000;

    // The part of a picture of the natural size given that a copy shows.
    using PartOf = std::function<QRect(const QSize &natural)>;

    // Creates the folder when needed. False when nothing was written, also when the copy would
    // land outside folder (a link on the way); a link at the copy's own path is replaced.
    static bool write(const QImage &picture, const QString &path, const QString &folder);

    // The original's part (the whole picture without partOf) filling size, the aspect kept by
    // expanding: the picture a whole decode, a copy of the part and a smooth scale would give.
    // Null when the original cannot be read, or size is empty or has a side beyond MaxSide.
    static QImage scaled(const QString &original, const QSize &size, const PartOf &partOf = PartOf());
    // The same from a picture's bytes (a photo being placed is read once); format is a hint,
    // the content decides. part, when given, gets the part shown.
    static QImage scaled(const QByteArray &bytes, const QByteArray &format, const QSize &size, const PartOf &partOf,
                         QRect *part = nullptr);
    // The original at 3/10 of its height (cliparts and borders on the canvas); null below 10
    // pixels or when it cannot be read.
    static QImage reduced(const QString &original);
    // The same from a picture's bytes (a clipart being placed is read once); format is a hint.
    static QImage reduced(const QByteArray &bytes, const QByteArray &format);
    // The same from a picture already decoded whole.
    static QImage reduced(const QImage &picture);

private:
    static int reducedHeight(int height);
    // The size of the reduced copy of a picture of the natural size; empty below 10 pixels.
    static QSize reducedSize(const QSize &natural);
    static QImage scaledWith(const std::function<void(QImageReader &)> &open, const QSize &size,
                             const PartOf &partOf, QRect *shownPart);
};

} // namespace Gui
