#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

namespace Gui {

// The photo editor's picture operations and its mapping between the selection band (scene units
// of the editor) and picture pixels. Every operation takes a whole picture and gives a new one;
// nothing here knows of widgets or boxes, so each formula can be checked on a few pixels.
//
// The editor's crop box C is centred on the scene's origin and 600 units high: its width is
// 600 x the picture's width / height.
class PictureFilters
{
public:
    // Black and white: v = (11 R + 16 G + 5 B) >> 5, opaque.
    static QImage gray(const QImage &picture);
    // Sepia by the usual 3 x 3 weights, each channel truncated and held at 255, opaque.
    static QImage sepia(const QImage &picture);
    // Inside pixels (the part that lies in the picture): R > G + B makes R = B; every pixel there
    // is made opaque, changed or not. Pixels outside are untouched.
    static QImage redEye(const QImage &picture, const QRect &pixels);

    // The crop box's rectangle for a picture of the given width / height.
    static QRectF fittedRect(double pictureRatio);
    // A band's rectangle in the scene (its position plus its rectangle) as picture pixels, for the
    // crop box C showing a picture pictureWidth pixels wide.
    static QRect bandToPixels(const QRectF &bandInScene, const QRectF &cropBox, int pictureWidth);
    // A box's paint zone (picture pixels) as the band the crop tool starts with, on the crop box C
    // that shows a picture of pictureSize. The null zone gives an empty band at C's top-left.
    static QRectF paintZoneToBand(const QRect &paintZone, const QRectF &cropBox, const QSize &pictureSize);
    // The picture's part inside pixels; a rectangle without width or height keeps the whole picture.
    static QImage crop(const QImage &picture, const QRect &pixels);
    // The part of a pw x ph picture that a box of the given width / height shows when nobody chose
    // one: full width or full height, centred.
    static QRect centredZone(const QSize &pictureSize, double boxRatio);
    // True when zone is a usable paint zone of a picture of pictureSize: not empty and inside it.
    static bool zoneFits(const QRect &zone, const QSize &pictureSize);

    // The straightening turn and its inset cut are Straightening's (canvas/), shared with the boxes.
    // A quarter turn left (-90 degrees) or right (+90), smooth transformation.
    static QImage quarterTurn(const QImage &picture, bool right);
};

} // namespace Gui
