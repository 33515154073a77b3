#pragma once

// Shared pieces of the ordering tests: an open album whose programs' folder is the process's,
// file helpers, and a stand-in print set as the export writes it into "tmp".

#include "publishingtestsupport.h"

#include <platform.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "testfiles.h"

namespace PublishingTest {

using TestFiles::readFile;

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    if (!TestFiles::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

// The names in a folder, sorted, without "." and "..".
inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The three files of a print set with distinct contents (the album one larger than a block, so
// digests and archive read it in more than one piece).
inline QStringList writePrintSet(const QString &tmp, const QString &baseName)
{
    QDir().mkpath(tmp);
    QStringList files;
    const char *const kinds[] = {"album", "cover", "thumb"};
    for (const char *kind : kinds) {
        const QString path = tmp + QLatin1Char('/') + baseName + QLatin1Char('_') + QLatin1String(kind)
                             + QStringLiteral(".pdf");
        QByteArray bytes = "%PDF-1.4\n% " + QByteArray(kind) + "\n";
        if (qstrcmp(kind, "album") == 0) {
            for (int i = 0; i < 20000; ++i)
                bytes += QByteArray::number(i * 7919) + ' ';
        }
        writeFile(path, bytes + "%%EOF\n");
        files << path;
    }
    return files;
}

// An album of small pages whose programs' folder is also Platform's, so Dokari is found there.
struct OrderAlbum : Album
{
    explicit OrderAlbum(int pages = 12)
        : Album(pages, 300, 210)
    {
        Platform::setProgramsDir(programs());
    }

    QString tmp() const { return programs() + QStringLiteral("/tmp"); }
};

} // namespace PublishingTest
