#pragma once

#include <QString>

namespace Gui {

// The texts that galleries, strips and boxes put into drags, and their reading.
// Built: "file:///" + path, optionally behind one of the prefixes below. Read: the known prefix
// is taken off ignoring case (QUrl lower-cases schemes), the rest becomes a local path.
class DragText
{
public:
    static inline const QString Background = QStringLiteral("background:");
    static inline const QString Border = QStringLiteral("border:");
    static inline const QString Clipart = QStringLiteral("clipart:");
    static inline const QString Layout = QStringLiteral("layout:");
    static inline const QString AlbumPage = QStringLiteral("albumPage:");
    static inline const QString SpecialReference = QStringLiteral("specialReference:");
    static inline const QString LayoutReference = QStringLiteral("layoutReference:");

    // "file:///" + path ("file:///C:/a.jpg"; an absolute Unix path keeps a single leading "/").
    static QString fileText(const QString &path);
    // prefix + fileText(path), e.g. background:file:///C:/a/bg.jpg
    static QString prefixed(const QString &prefix, const QString &path);
    // "albumPage:" + number counted from 1
    static QString albumPage(int number);
    // "specialReference:" + number, -1 for the cover
    static QString specialReference(int number);

    // The known prefix that text starts with (ignoring case), as written above; empty for none.
    static QString prefixOf(const QString &text);
    static bool hasPrefix(const QString &text, const QString &prefix);
    // The text without its known prefix, turned into a local path.
    static QString pathOf(const QString &text);
    // A "file:" URL or a plain path as a local path; Windows forms ("file:///C:/a") stay "C:/a".
    static QString localPath(const QString &text);
    // The number behind "albumPage:" or "specialReference:"; ok false when there is none.
    static int numberOf(const QString &text, bool *ok = nullptr);
};

} // namespace Gui
