#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace Gui {

// A box's straightening: its record keeps the angle (degrees), its stored photo stays unturned,
// and every picture of it that is shown (the canvas, a reopened album, full-resolution drawing)
// is the part turned and cut once, by these steps.
class Straightening
{
public:
    // The turn by angle degrees about the centre, fast transformation; the result is the turned
    // bounds with transparent corners. Angle 0 gives the picture itself.
    static QImage turn(const QImage &picture, double angle);
    // The border cut away after a turn of angle degrees on a w x h picture.
    static int inset(int width, int height, double angle);
    // The part of a w x h turned picture that is kept; the whole picture when the inset leaves
    // nothing.
    static QRect keptRect(int width, int height, double angle);
    static QImage cut(const QImage &picture, double angle);
    // What a box shows of picture at angle: turned, cut, and brought back to the picture's own
    // size (expanding, centred), so it fills the box as the unturned picture did. Angle 0 gives
    // the picture itself.
    static QImage shown(const QImage &picture, double angle);
};

} // namespace Gui
