/*
 * Stateless picture filters and crop geometry: each function takes a picture or measures and
 * returns a new value, leaving its input untouched. The colour filters rewrite an ARGB32 copy
 * pixel by pixel and make it opaque. The geometry moves between picture pixels and a scene where
 * the picture is 600 units high and centred on the origin; bandToPixels leads to pixels and
 * paintZoneToBand leads back. Straightening is handed on unchanged, so its rules live in one
 * place.
 */
#include "picturefilters.h"

#include <straightening.h>

#include <QTransform>

#include <cmath>

namespace Gui {

namespace {

// Every filter works on 8-bit R, G, B, A without premultiplication, so the formulas see the
// picture's own colours.
QImage plainArgb(const QImage &picture)
{
    // A picture already in this format comes back sharing its pixels. The non-const scanLine() in
    // the filters detaches it, which keeps the caller's picture unchanged.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

int truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

QImage PictureFilters::gray(const QImage &picture)
{
    QImage image = plainArgb(picture);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 32 and the shift divides by 32, so white stays 255 and no
            // clamp is needed. Pure red gives 2805 >> 5 = 87.
            const int v = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) >> 5;
            line[x] = qRgba(v, v, v, 255);
        }
    }
    return image;
}

QImage PictureFilters::sepia(const QImage &picture)
{
    QImage image = plainArgb(picture);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const double r = qRed(p), g = qGreen(p), b = qBlue(p);
            // The red and green weights add up to more than 1, so bright pixels are capped. White
            // becomes 255, 255, 238.
            const int red = qMin(255, truncated(0.393 * r + 0.769 * g + 0.189 * b));
            const int green = qMin(255, truncated(0.349 * r + 0.686 * g + 0.168 * b));
            const int blue = qMin(255, truncated(0.272 * r + 0.534 * g + 0.131 * b));
            line[x] = qRgba(red, green, blue, 255);
        }
    }
    return image;
}

QImage PictureFilters::redEye(const QImage &picture, const QRect &pixels)
{
    QImage image = plainArgb(picture);
    // Clipped to the picture, which keeps the row and column indexes below in range.
    const QRect area = pixels.normalized().intersected(image.rect());
    if (pixels.width() <= 0 || pixels.height() <= 0 || area.isEmpty())
        return image;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = line[x];
            int red = qRed(p);
            // Red must outweigh green and blue together: (200, 60, 50) becomes (50, 60, 50), while
            // (200, 120, 90) keeps its red.
            if (red > qGreen(p) + qBlue(p))
                red = qBlue(p);
            line[x] = qRgba(red, qGreen(p), qBlue(p), 255);
        }
    }
    return image;
}

QRectF PictureFilters::fittedRect(double pictureRatio)
{
    return QRectF(-300.0 * pictureRatio, -300.0, 600.0 * pictureRatio, 600.0);
}

QRect PictureFilters::bandToPixels(const QRectF &bandInScene, const QRectF &cropBox, int pictureWidth)
{
    if (cropBox.width() <= 0.0)
        return QRect();
    const double s = pictureWidth / cropBox.width();
    // The constants reduce to x plus half the crop box's width, so the box is taken as centred on
    // x = 0 with its top at -300. For a box 600 wide and a picture of 1200 pixels, s is 2 and a
    // band at (-200, -200) starts at pixel (200, 200).
    const int x0 = truncated((bandInScene.x() + 400.0 - (800.0 - cropBox.width()) * 0.5) * s);
    const int y0 = truncated((bandInScene.y() + 300.0) * s);
    return QRect(x0, y0, truncated(bandInScene.width() * s), truncated(bandInScene.height() * s));
}

QRectF PictureFilters::paintZoneToBand(const QRect &paintZone, const QRectF &cropBox, const QSize &pictureSize)
{
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    if (w <= 0.0 || h <= 0.0)
        return QRectF(cropBox.x(), cropBox.y(), 0.0, 0.0);
    // Corners, not QRect's width(): the null zone (0, 0)-(-1, -1) must give an empty band.
    const double fx = paintZone.left() / w;
    // Fractions of the picture carry over to the crop box: left 200 of 1200 pixels in a box 600
    // wide starting at -300 gives -200.
    const double fy = paintZone.top() / h;
    const double fw = (paintZone.right() - paintZone.left() + 1) / w;
    const double fh = (paintZone.bottom() - paintZone.top() + 1) / h;
    return QRectF(cropBox.x() + std::fabs(cropBox.width() * fx), cropBox.y() + std::fabs(cropBox.height() * fy),
                  std::fabs(cropBox.width() * fw), std::fabs(cropBox.height() * fh));
}

QImage PictureFilters::crop(const QImage &picture, const QRect &pixels)
{
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return picture;
    // QImage::copy() would fill parts outside the picture with blank pixels, so only the overlap
    // is cut. Without overlap the whole picture is returned.
    const QRect area = pixels.intersected(picture.rect());
    if (area.isEmpty())
        return picture;
    return picture.copy(area);
}

QRect PictureFilters::centredZone(const QSize &pictureSize, double boxRatio)
{
    const double pw = pictureSize.width();
    const double ph = pictureSize.height();
    // Written as a negation so that a NaN ratio also ends here and gives the whole picture.
    if (pw <= 0.0 || ph <= 0.0 || !(boxRatio > 0.0))
        return QRect(0, 0, pictureSize.width(), pictureSize.height());
    // The box is wider in shape than the picture, so the full width stays and the height is cut:
    // 3000 x 2000 at ratio 2 gives a zone 1500 high from y = 250.
    if (boxRatio > pw / ph) {
        const int cut = truncated(pw / boxRatio);
        return QRect(0, truncated((ph - cut) * 0.5), pictureSize.width(), cut);
    }
    // Otherwise the full height stays: the same picture at ratio 1 gives a zone 2000 wide from x =
    // 500.
    const int cut = truncated(ph * boxRatio);
    return QRect(truncated((pw - cut) * 0.5), 0, cut, pictureSize.height());
}

bool PictureFilters::zoneFits(const QRect &zone, const QSize &pictureSize)
{
    // A zone that covers the picture exactly still fits; one pixel beyond an edge does not.
    return zone.width() > 0 && zone.height() > 0 && QRect(QPoint(0, 0), pictureSize).contains(zone);
}

// One straightening for the editor and the box: see Straightening.
QImage PictureFilters::straightenTurn(const QImage &picture, double angle)
{
    return Straightening::turn(picture, angle);
}

int PictureFilters::straightenInset(int width, int height, double angle)
{
    return Straightening::inset(width, height, angle);
}

QRect PictureFilters::straightenRect(int width, int height, double angle)
{
    return Straightening::keptRect(width, height, angle);
}

QImage PictureFilters::straightenCut(const QImage &picture, double angle)
{
    return Straightening::cut(picture, angle);
}

QImage PictureFilters::quarterTurn(const QImage &picture, bool right)
{
    // Positive angles turn clockwise because y points down. Width and height change places, so
    // zones measured on the old picture no longer apply.
    return picture.transformed(QTransform().rotate(right ? 90.0 : -90.0), Qt::SmoothTransformation);
}

} // namespace Gui
