#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class QImage;
class QSaveFile;

// Every whole-file write of the system: album files, config.cfg, the album's stored and edited
// photos, its cached copies, thumbnails, layout previews and order packages. A file is written
// whole or not at all, and replaces the old one in one step: the old one stays as it was on any
// failure (folder creation, a short write, the last flush, the rename).
class FileWriter
{
public:
    struct Target
    {
        QString path;
        // When set, the resolved target must lie inside this folder: a link on the way (a folder
        // or the file itself) that leads out of it refuses the write.
        QString folder;
        // A cache file: a link found at the path is removed and a plain file written in its place.
        bool replaceLink = false;
    };

    static bool writeBytes(const QByteArray &bytes, const Target &target);
    // In the format given, or the one the file name's suffix names when format is empty.
    static bool writeImage(const QImage &image, const Target &target, const QByteArray &format = QByteArray());
    // The source's bytes become the target; false when the source cannot be read whole.
    static bool copyFile(const QString &source, const Target &target);
    // What write puts into the open device becomes the target, for files too large to hold
    // whole in memory (an order package). write returns whether it wrote everything, and
    // leaves the device open.
    static bool writeStream(const Target &target, const std::function<bool(QIODevice &device)> &write);

    // Whether target may be written: its folder checks (see Target), before anything is created.
    static bool mayWrite(const Target &target);

    // A whole file that arrives in pieces later on (a download as it comes, written on the FTP
    // client's thread): beginWrite opens file for the target after the same checks; the caller
    // writes into it; finishWrite makes it the target, or, when written is false or the last
    // flush fails, leaves the old file as it was.
    static bool beginWrite(QSaveFile *file, const Target &target);
    static bool finishWrite(QSaveFile *file, bool written);
};
