#include "filewriter.h"

#include <pathnames.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace {

bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Makes the parent folder and opens the save file; false when either fails.
bool open(QSaveFile &file, const FileWriter::Target &target)
{
    if (!FileWriter::mayWrite(target))
        return false;
    const QFileInfo info(target.path);
    if (target.replaceLink && info.isSymLink() && !QFile::remove(target.path))
        return false;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // A save file writes through a link to its target; a cache file never does (removed above).
    file.setFileName(target.path);
    return file.open(QIODevice::WriteOnly);
}

bool finish(QSaveFile &file, bool written)
{
    // A small file whose last flush fails could otherwise still be committed, truncated.
    if (!written || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool FileWriter::mayWrite(const Target &target)
{
    if (target.path.isEmpty())
        return false;
    if (target.folder.isEmpty())
        return true;
    const QFileInfo info(target.path);
    if (target.replaceLink && info.isSymLink()) {
        // The link itself is replaced: only the folder it sits in counts.
        const QString parent = info.absolutePath();
        return sameFolder(parent, target.folder) || Platform::isInsideFolder(target.folder, parent);
    }
    return Platform::isInsideFolder(target.folder, target.path);
}

bool FileWriter::writeBytes(const QByteArray &bytes, const Target &target)
{
    QSaveFile file;
    if (!open(file, target))
        return false;
    return finish(file, file.write(bytes) == bytes.size());
}

bool FileWriter::writeImage(const QImage &image, const Target &target, const QByteArray &format)
{
    if (image.isNull())
        return false;
    QSaveFile file;
    if (!open(file, target))
        return false;
    const QByteArray chosen = format.isEmpty() ? QFileInfo(target.path).suffix().toLower().toLatin1() : format;
    QImageWriter writer(&file, chosen);
    return finish(file, writer.write(image));
}

bool FileWriter::copyFile(const QString &source, const Target &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    return writeBytes(bytes, target);
}

bool FileWriter::writeStream(const Target &target, const std::function<bool(QIODevice &device)> &write)
{
    QSaveFile file;
    if (!open(file, target))
        return false;
    return finish(file, write && write(file));
}

bool FileWriter::beginWrite(QSaveFile *file, const Target &target)
{
    return open(*file, target);
}

bool FileWriter::finishWrite(QSaveFile *file, bool written)
{
    return finish(*file, written);
}
