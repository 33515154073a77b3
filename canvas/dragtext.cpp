/*
 * Turns paths and numbers into drag texts and reads them back. Reading goes in two steps:
 * prefixOf() finds a known prefix, then localPath() turns what follows into a path; numberOf()
 * handles the prefixes that carry a number.
 */
#include "dragtext.h"

#include <QRegularExpression>
#include <QUrl>

namespace Gui {

namespace {

const QString FilePrefix = QStringLiteral("file:///");

// The order does not matter, because the closing colon keeps one prefix from being the start of
// another, as with "layout:" and "layoutReference:".
const QStringList &knownPrefixes()
{
    static const QStringList prefixes = {DragText::Background,      DragText::Border,
                                         DragText::Clipart,         DragText::Layout,
                                         DragText::AlbumPage,       DragText::SpecialReference,
                                         DragText::LayoutReference};
    return prefixes;
}

} // namespace

QString DragText::fileText(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("file://") + path;
    return FilePrefix + path;
}

QString DragText::prefixed(const QString &prefix, const QString &path)
{
    return prefix + fileText(path);
}

QString DragText::albumPage(int number)
{
    return AlbumPage + QString::number(number);
}

QString DragText::specialReference(int number)
{
    return SpecialReference + QString::number(number);
}

QString DragText::prefixOf(const QString &text)
{
    for (const QString &prefix : knownPrefixes()) {
        if (text.startsWith(prefix, Qt::CaseInsensitive))
            return prefix;
    }
    return QString();
}

bool DragText::hasPrefix(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QString DragText::pathOf(const QString &text)
{
    // Without a known prefix the size is 0 and the whole text is read as a path.
    const QString prefix = prefixOf(text);
    return localPath(text.mid(prefix.size()));
}

QString DragText::localPath(const QString &text)
{
    if (!text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return text;
    const QUrl url(text);
    QString path = url.toLocalFile();
    if (path.isEmpty()) { // not a URL QUrl can read: take the scheme off by hand
        path = text.mid(FilePrefix.size());
    } else {
        // the texts are built from bare paths, so a "#" or "?" in a file name reads as a
        // fragment or query: they belong to the name
        if (url.hasQuery())
            path += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
        if (url.hasFragment())
            path += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    }
    // "file:///C:/a" reads as "/C:/a" off Windows: keep the drive form
    static const QRegularExpression drive(QStringLiteral("^/[A-Za-z]:[/\\\\]"));
    if (drive.match(path).hasMatch())
        path.remove(0, 1);
    return path;
}

// A text without a numbered prefix leaves rest empty, so the conversion fails and 0 comes back.
// Since "albumPage:0" gives 0 too, only ok tells the two apart.
int DragText::numberOf(const QString &text, bool *ok)
{
    QString rest;
    if (hasPrefix(text, AlbumPage))
        rest = text.mid(AlbumPage.size());
    else if (hasPrefix(text, SpecialReference))
        rest = text.mid(SpecialReference.size());
    else if (hasPrefix(text, LayoutReference))
        rest = text.mid(LayoutReference.size());
    bool converted = false;
    const int number = rest.trimmed().toInt(&converted);
    if (ok)
        *ok = converted;
    return converted ? number : 0;
}

} // namespace Gui
