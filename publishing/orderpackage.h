#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Gui {

// The order package: the zip archive in "tmp" that the designer writes and Dokari uploads.
// It holds the three PDF files of the print set and "sign" (their SHA-1 digests, as sha1sum
// writes them), deflated, without folders; its name is the base name followed by "_" and the
// signature, without extension. Files are streamed in blocks, never read whole.
class OrderPackage
{
public:
    // Customer 12, order 345: "00012_00000345". Longer numbers are kept whole.
    static QString baseName(int customer, int order);
    // The first 8 lowercase hex digits of SHA-1(baseName + "_" + signingText).
    static QString signature(const QString &baseName, const QString &signingText);
    // baseName + "_" + signature.
    static QString signedName(const QString &baseName, const QString &signingText);
    // The print service verifies names made with its own text: 50 printable ASCII characters.
    static bool isValidSigningText(const QString &signingText);

    // The file's SHA-1 as 40 lowercase hex digits; empty when it cannot be read whole.
    static QByteArray fileDigest(const QString &path);
    // Writes one line "<digest>  <file name>\n" per file, in order, to signPath.
    static bool writeSignFile(const QStringList &files, const QString &signPath);
    // Writes a new archive at archivePath with one entry per file (its name alone, dated with
    // its modification time, deflate at the default level), replacing an older file there in
    // one step. False, with an older file left as it was, when any file cannot be read or any
    // part of the archive cannot be written.
    static bool createOrderZip(const QStringList &files, const QString &archivePath);

    // Packs the print set (album, cover, thumbnails, in that order, all in one folder) into
    // that folder as signedName(baseName, signingText), replacing an older package of that
    // name in one step. The PDF files and "sign" are removed whatever the outcome. Returns the
    // package's path, or an empty text on failure.
    static QString pack(const QStringList &printFiles, const QString &baseName, const QString &signingText);
};

} // namespace Gui
