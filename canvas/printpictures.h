#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstddef>

class QImageReader;

namespace Gui {

// One picture drawn into print output: the part clip of the file (the whole picture when
// clip is null), decoded at size (the part's own size when size is empty).
struct PrintPicture
{
    QString path;
    QRect clip;
    QSize size;

    bool isNull() const { return path.isEmpty(); }
    bool operator==(const PrintPicture &other) const
    {
        return path == other.path && clip == other.clip && size == other.size;
    }
    bool operator!=(const PrintPicture &other) const { return !(*this == other); }
};

size_t qHash(const PrintPicture &picture, size_t seed = 0);

// Where output drawing at full resolution gets its pictures (box photos and cliparts, borders,
// page backgrounds). Only what prints is decoded: the part that shows, at the size it prints
// at. While an export runs, a source may stand in that has pictures decoded ahead on other
// threads and keeps one image for a picture that repeats.
class PrintPictures
{
public:
    class Source
    {
    public:
        virtual ~Source();
        // The picture of the request; null when the file cannot be read.
        virtual QImage take(const PrintPicture &request) = 0;
    };

    // Reads the request's picture from its file. Safe on any thread.
    static QImage decode(const PrintPicture &request);
    // The same from a reader set up on a file or a device: the part clip (all when null) at size
    // (the part's own when empty).
    static QImage decode(QImageReader &reader, const QRect &clip, const QSize &size);
    // The installed source's picture, else the picture decoded now.
    static QImage picture(const PrintPicture &request);
    // The file's picture size from its header; invalid when unknown.
    static QSize naturalSize(const QString &path);
    // The size that fills target without exceeding the part's own size: aspect kept by
    // expanding (a cut to the box) or, with stretch, each side on its own.
    static QSize printSize(const QSize &part, const QSize &target, bool stretch);
    // The whole picture of the file, drawn stretched into target pixels.
    static PrintPicture stretched(const QString &path, const QSize &target);

    // Null removes it. The source is not owned.
    static void setSource(Source *source);
    static Source *source();
};

} // namespace Gui
