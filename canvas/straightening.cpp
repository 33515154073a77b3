/*
 * Turns a picture, cuts a border off the result and scales what is left back to the original size.
 * shown runs these steps in order, so cut and inset work on the larger bounds of the turned
 * picture, not on the size of the input.
 */
#include "straightening.h"

#include <QTransform>

#include <cmath>

namespace Gui {

QImage Straightening::turn(const QImage &picture, double angle)
{
    if (angle == 0.0)
        return picture;
    // Premultiplied alpha so that the uncovered corners come out transparent whatever the input.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return source.transformed(QTransform().rotate(angle), Qt::FastTransformation);
}

int Straightening::inset(int width, int height, double angle)
{
    // 64-bit, because the square of a side above 46340 overflows an int.
    const qint64 squares = qint64(width) * width + qint64(height) * height;
    return int(std::trunc(std::atan(std::fabs(angle) * M_PI / 100.0) * std::sqrt(double(squares)) * 0.5));
}

QRect Straightening::keptRect(int width, int height, double angle)
{
    const int border = inset(width, height, angle);
    const int w = width - 2 * border;
    const int h = height - 2 * border;
    // One side used up is enough: a border of 50 on 100 x 300 leaves no width, so nothing is cut.
    if (w <= 0 || h <= 0)
        return QRect(0, 0, width, height);
    return QRect(border, border, w, h);
}

QImage Straightening::cut(const QImage &picture, double angle)
{
    const QRect keep = keptRect(picture.width(), picture.height(), angle);
    if (keep == picture.rect())
        return picture;
    return picture.copy(keep);
}

QImage Straightening::shown(const QImage &picture, double angle)
{
    if (angle == 0.0 || picture.isNull())
        return picture;
    const QSize size = picture.size();
    const QImage straightened = cut(turn(picture, angle), angle);
    // Expanding makes both sides at least as large as asked, and the copy trims the excess evenly:
    // 380 x 270 brought back to 400 x 300 scales to 422 x 300 and loses 11 on each side.
    const QImage scaled = straightened.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

} // namespace Gui
