#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

// Small generated pictures for the canvas tests.
inline bool writePicture(const QString &path, const QColor &colour, int w = 40, int h = 30)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path);
}

inline QColor centreColour(const QImage &picture)
{
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}
