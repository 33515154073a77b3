#pragma once

// What the three source files of Gui::Container share; not for use outside them.

#include "container.h"
#include "mainwindowinterface.h"
#include "pagesequence.h"

#include <albumdata.h>
#include <pathnames.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cmath>

namespace Gui {

namespace ContainerDetail {

// The album's subfolders.
inline const QString Containers = QStringLiteral("containers");
inline const QString Galleries = QStringLiteral("galleries");
inline const QString Cliparts = QStringLiteral("cliparts");
inline const QString Borders = QStringLiteral("borders");
inline const QString Snapshoot = QStringLiteral("snapshoot");

inline QString windowAlbumFolder(MainWindowInterface *window)
{
    if (!window || !window->pageSequence() || !window->pageSequence()->album())
        return QString();
    return window->pageSequence()->album()->albumFolder;
}

// folder/sub/name, or empty when there is no folder or the name is not one plain component:
// names read from an album are never joined to a folder otherwise.
inline QString inAlbum(const QString &folder, const QString &sub, const QString &name)
{
    if (folder.isEmpty() || !Platform::isPlainPathComponent(name))
        return QString();
    return Container::albumPath(folder, sub, name);
}

inline QPixmap emptyPicture()
{
    return QPixmap(Container::EmptyImage);
}

inline int truncated(double value)
{
    return int(std::trunc(value));
}

// The top-left part of a picture of size pw x ph that has the ratio a.
inline QRect topLeftPart(int pw, int ph, double a)
{
    if (pw <= 0 || ph <= 0 || !(a > 0.0))
        return QRect(0, 0, pw, ph);
    if (double(pw) / double(ph) > a)
        return QRect(0, 0, truncated(ph * a), ph);
    return QRect(0, 0, pw, truncated(pw / a));
}

inline bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The picture of a file, read only when the file is there: a reader given a missing name tries
// it again with the suffix of every format it knows.
inline QImage readPicture(const QString &path)
{
    return isFile(path) ? QImage(path) : QImage();
}

// The parent of a box telling the user: the main window, else the active window.
inline QWidget *messageParent(MainWindowInterface *window)
{
    return window ? window->widget() : QApplication::activeWindow();
}

} // namespace ContainerDetail

// Everything a placement changes, worked out before the box is touched.
struct Container::Placement
{
    // what the caller asked
    QString fileName;
    bool forEditor = false;
    bool noGalleryRefresh = false;
    bool keepName = false;
    MainWindowInterface *window = nullptr;
    bool clipart = false;
    QString photoPath;
    bool digest = false;
    bool keepPaintZone = false;
    // the result
    QString imageFile;
    QPixmap display;
    QRect part;
    int quality = 0;
    QRectF boxRect;
    QRectF cropRect;
    double aspectRatio = 1.0;
};

} // namespace Gui
