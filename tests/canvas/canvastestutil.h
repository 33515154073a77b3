#pragma once

#include "container.h"
#include "page.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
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

// The page and its boxes drawn as the screen (forOutput false) or the renderer shows them.
inline QImage drawnPage(Gui::Page *page, bool forOutput)
{
    QImage canvas(page->rect().size().toSize(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    page->paintPage(&painter, nullptr, nullptr, false, true, 0);
    for (Gui::Container *box : page->containers()) {
        painter.save();
        painter.translate(box->pos());
        painter.setTransform(box->transform(), true);
        box->drawContents(&painter, nullptr, nullptr, forOutput, true, false, 0, QColor());
        painter.restore();
    }
    return canvas;
}
