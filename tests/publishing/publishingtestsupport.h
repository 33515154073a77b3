#pragma once

// Shared pieces of the publishing tests: an open album in a temporary programs' folder, a main
// window that records its message boxes, and a stand-in print export.

#include <fakemainwindow.h>
#include <pelmoraresources.h>

#include <albumdata.h>
#include <container.h>
#include <page.h>
#include <pagesequence.h>
#include <platform.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace PublishingTest {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files of a folder, sorted, without "." and "..".
inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The three files of a print set, as the export writes them into tmp, with distinct contents
// (the album one larger than a block, so digests and archive see more than one read).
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

// A main window over an open album of `pages` blank pages and a cover, in a temporary
// programs' folder.
struct Window
{
    QTemporaryDir dir;
    FakeMainWindow fake;
    std::unique_ptr<PageSequence> sequence;

    explicit Window(int pages = 12)
    {
        initPelmoraResources();
        sequence = std::make_unique<PageSequence>(578, 805);
        sequence->addPages(pages);
        sequence->addSpecialPage(1);
        QDir().mkpath(programs());
        QDir().mkpath(dir.path() + QStringLiteral("/album"));
        sequence->album()->albumFolder = dir.path() + QStringLiteral("/album");
        fake.sequence = sequence.get();
        fake.programs = programs();
        Platform::setProgramsDir(programs());
    }

    QString programs() const { return dir.path() + QStringLiteral("/programs"); }
    QString tmp() const { return programs() + QStringLiteral("/tmp"); }
};

} // namespace PublishingTest
