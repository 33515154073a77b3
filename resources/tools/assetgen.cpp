// assetgen: draws every compiled-in picture of the programs into a folder.
//
//   assetgen <output folder>
//
// The pictures are drawn, never copied: flat tiles, a glyph and sometimes a short label. The
// output must be the same bytes on every run (the build and the tests compare them), so nothing
// depends on the clock, the screen or the locale; text needs a GUI application, which runs
// offscreen whatever the caller's environment says.

#include "assettable.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace {

using assets::Asset;
using assets::Glyph;
using assets::Tone;

// The shared palette. Tiles take these colours through toneColor(), while some glyphs use the
// accent, red, orange or dark directly, whatever their tile.
const QColor kDark(0x32, 0x32, 0x32);
const QColor kMid(0x4D, 0x4D, 0x4F);
const QColor kAccent(0xA0, 0xCC, 0x3A);
const QColor kLight(0xD6, 0xD6, 0xD6);
const QColor kRed(0xD0, 0x30, 0x30);
const QColor kOrange(0xE8, 0x8A, 0x1A);

QColor toneColor(Tone tone)
{
    // Clear leaves the switch for the transparent return below. Without a default label, a
    // compiler can warn about a new tone that has no case here.
    switch (tone) {
    case Tone::Dark: return kDark;
    case Tone::Mid: return kMid;
    case Tone::Accent: return kAccent;
    case Tone::Light: return kLight;
    case Tone::Red: return kRed;
    case Tone::Orange: return kOrange;
    case Tone::Clear: break;
    }
    return Qt::transparent;
}

// The colour glyphs and labels are drawn in on a given tile.
QColor inkFor(Tone tone)
{
    // Clear also falls under the white default, but drawGlyphAndLabel() puts a light grey in its
    // place for common glyphs and labels.
    switch (tone) {
    case Tone::Accent: return kDark;
    case Tone::Light: return QColor(0x80, 0x80, 0x80);
    default: return Qt::white;
    }
}

// Sizes are in pixels, not points, so the text does not depend on a screen resolution. The floor
// of 6 matches the size at which drawLabel() stops shrinking.
QFont labelFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(6, pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Draws text centred in the rectangle, shrinking the font until it fits.
void drawLabel(QPainter& p, const QRectF& r, const QString& text, const QColor& ink, bool bold = true)
{
    // The fit test below keeps 4 pixels of the width free, so a narrower rectangle has no room for
    // text. Callers rely on the empty-text case: drawCircleSign() with no sign draws a bare disc.
    if (text.isEmpty() || r.width() < 4 || r.height() < 4)
        return;
    // Starts at 60% of the height and goes down a pixel at a time: a rectangle 40 high starts at
    // 24, and one 100 wide accepts text up to 96 wide. At 6 the loop ends whether or not the text
    // fits.
    int size = int(r.height() * 0.6);
    QFont font = labelFont(size, bold);
    while (size > 6 && QFontMetrics(font).horizontalAdvance(text) > r.width() - 4) {
        --size;
        font = labelFont(size, bold);
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text);
}

// Round caps and joins reach half the pen's width beyond the given points, so stroked glyphs come
// out slightly larger than their computed size.
QPen strokePen(const QColor& ink, qreal width)
{
    QPen pen(ink, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Sized from the height alone, so a narrow rectangle does not shrink it. With a height of 40, s is
// 28: the tip lies 12.6 from the centre and the base 9.8 on the other side.
void drawArrow(QPainter& p, const QRectF& r, bool right, const QColor& ink)
{
    const qreal s = r.height() * 0.7;
    const QPointF c = r.center();
    QPolygonF tri;
    if (right)
        tri << QPointF(c.x() - s * 0.35, c.y() - s / 2) << QPointF(c.x() + s * 0.45, c.y())
            << QPointF(c.x() - s * 0.35, c.y() + s / 2);
    else
        tri << QPointF(c.x() + s * 0.35, c.y() - s / 2) << QPointF(c.x() - s * 0.45, c.y())
            << QPointF(c.x() + s * 0.35, c.y() + s / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(tri);
}

// Shows the scheme the stroked glyphs share: s is a fraction of the smaller side, points are
// offsets from the centre in units of s, and the pen scales with s down to a floor. A 20-pixel
// square gives s = 12 and a pen of 2; a 10-pixel one gives s = 6 and a pen of 1.5 instead of 1, so
// small icons stay visible.
void drawPlus(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.6;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.5, s / 6)));
    p.drawLine(QPointF(c.x() - s / 2, c.y()), QPointF(c.x() + s / 2, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - s / 2), QPointF(c.x(), c.y() + s / 2));
}

void drawCross(QPainter& p, const QRectF& r, const QColor& ink)
{
    // A smaller factor than the plus has, because the diagonals are about 1.41 times s long.
    const qreal s = qMin(r.width(), r.height()) * 0.55;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.5, s / 6)));
    p.drawLine(QPointF(c.x() - s / 2, c.y() - s / 2), QPointF(c.x() + s / 2, c.y() + s / 2));
    p.drawLine(QPointF(c.x() + s / 2, c.y() - s / 2), QPointF(c.x() - s / 2, c.y() + s / 2));
}

void drawCheck(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.6;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.5, s / 6)));
    p.setBrush(Qt::NoBrush);
    QPolygonF tick;
    // The corner of the tick lies an eighth of s left of the centre, and the right end rises above
    // the left one. As an open polyline it is stroked and not filled.
    tick << QPointF(c.x() - s / 2, c.y()) << QPointF(c.x() - s / 8, c.y() + s * 0.35)
         << QPointF(c.x() + s / 2, c.y() - s * 0.4);
    p.drawPolyline(tick);
}

void drawTrash(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.65;
    const QPointF c = r.center();
    // The lid and the handle are placed from bin.top(), so they follow when the bin is moved. With
    // s = 20 the lid lies 1.6 above the bin and the handle 4 above it.
    const QRectF bin(c.x() - s * 0.35, c.y() - s * 0.3, s * 0.7, s * 0.8);
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bin);
    p.drawLine(QPointF(c.x() - s / 2, bin.top() - s * 0.08), QPointF(c.x() + s / 2, bin.top() - s * 0.08));
    p.drawLine(QPointF(c.x() - s * 0.12, bin.top() - s * 0.2), QPointF(c.x() + s * 0.12, bin.top() - s * 0.2));
    // Three ribs at -0.17, 0 and +0.17 of s, well inside the bin's half width of 0.35.
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(c.x() + i * s * 0.17, bin.top() + s * 0.15),
                   QPointF(c.x() + i * s * 0.17, bin.bottom() - s * 0.12));
}

void drawMagnifier(QPainter& p, const QRectF& r, const QColor& ink, int sign)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    // The lens is moved up and left by a tenth of s to make room for the handle at the lower
    // right.
    const QPointF c = r.center() - QPointF(s * 0.1, s * 0.1);
    const qreal rad = s * 0.3;
    const qreal w = qMax<qreal>(1.2, s / 9);
    p.setPen(strokePen(ink, w));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, rad, rad);
    // The factor 0.72 is close to 1/√2, so on the diagonal the handle starts at the rim: 0.72 on
    // both axes is about 1.02 radii from the centre.
    p.drawLine(c + QPointF(rad * 0.72, rad * 0.72), c + QPointF(s * 0.5, s * 0.5));
    p.drawLine(c - QPointF(rad * 0.55, 0), c + QPointF(rad * 0.55, 0));
    // The horizontal stroke above is drawn in both cases and reads as a minus; a positive sign
    // adds the vertical one that makes it a plus.
    if (sign > 0)
        p.drawLine(c - QPointF(0, rad * 0.55), c + QPointF(0, rad * 0.55));
}

void drawPlay(QPainter& p, const QRectF& r, const QColor& ink)
{
    // Unlike drawArrow(), this triangle is sized from the smaller side, so it also fits a narrow
    // rectangle.
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QPointF c = r.center();
    QPolygonF tri;
    tri << QPointF(c.x() - s * 0.35, c.y() - s / 2) << QPointF(c.x() + s * 0.5, c.y())
        << QPointF(c.x() - s * 0.35, c.y() + s / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(tri);
}

void drawPause(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The bars run from -0.4 to -0.12 and from 0.12 to 0.4 of s, which leaves an even gap of 0.24
    // around the centre.
    p.drawRect(QRectF(c.x() - s * 0.4, c.y() - s / 2, s * 0.28, s));
    p.drawRect(QRectF(c.x() + s * 0.12, c.y() - s / 2, s * 0.28, s));
}

void drawCircleSign(QPainter& p, const QRectF& r, const QColor& fill, const QString& sign)
{
    const qreal s = qMin(r.width(), r.height()) * 0.85;
    const QRectF disc(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    // The sign is fitted to the disc's bounding square, not to the circle itself. An empty sign
    // leaves the disc bare, as the check mark on a clear tile needs.
    drawLabel(p, disc, sign, Qt::white);
}

// Takes no ink: the amber triangle and dark mark keep their colours on every tile.
void drawWarning(QPainter& p, const QRectF& r)
{
    const qreal s = qMin(r.width(), r.height()) * 0.85;
    const QPointF c = r.center();
    QPolygonF tri;
    tri << QPointF(c.x(), c.y() - s / 2) << QPointF(c.x() + s / 2, c.y() + s * 0.42)
        << QPointF(c.x() - s / 2, c.y() + s * 0.42);
    // The pen has the fill's colour, so it only rounds the triangle's corners.
    p.setPen(strokePen(QColor(0xF0, 0xB0, 0x20), s / 16));
    p.setBrush(QColor(0xF0, 0xB0, 0x20));
    p.drawPolygon(tri);
    // The mark's box runs from 0.2 above the centre to 0.4 below it, in the wider part of the
    // triangle and above its base at 0.42.
    drawLabel(p, QRectF(c.x() - s / 4, c.y() - s * 0.2, s / 2, s * 0.6), QStringLiteral("!"), kDark);
}

void drawDisk(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.62;
    const QRectF d(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(d);
    p.drawRect(QRectF(d.left() + s * 0.22, d.top(), s * 0.56, s * 0.32));
    // The brush is switched on only now, so the frame and the upper rectangle stay outlines and
    // just the lower one is filled.
    p.setBrush(ink);
    p.drawRect(QRectF(d.left() + s * 0.2, d.top() + s * 0.58, s * 0.6, s * 0.3));
}

void drawFolder(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.65;
    const QPointF c = r.center();
    QPainterPath path;
    // Runs clockwise from the lower left. The tab is the left part of the top edge, 0.13 of s
    // higher than the rest, and slopes down to meet it at the centre.
    path.moveTo(c.x() - s / 2, c.y() + s * 0.35);
    path.lineTo(c.x() - s / 2, c.y() - s * 0.35);
    path.lineTo(c.x() - s * 0.1, c.y() - s * 0.35);
    path.lineTo(c.x(), c.y() - s * 0.22);
    path.lineTo(c.x() + s / 2, c.y() - s * 0.22);
    path.lineTo(c.x() + s / 2, c.y() + s * 0.35);
    path.closeSubpath();
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void drawPage(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.72;
    const QPointF c = r.center();
    const qreal w = s * 0.72;
    QPainterPath path;
    path.moveTo(c.x() - w / 2, c.y() - s / 2);
    // The cut corner goes 0.35 of w to the right and 0.35 of w down, so it lies at 45 degrees.
    path.lineTo(c.x() + w * 0.15, c.y() - s / 2);
    path.lineTo(c.x() + w / 2, c.y() - s / 2 + w * 0.35);
    path.lineTo(c.x() + w / 2, c.y() + s / 2);
    path.lineTo(c.x() - w / 2, c.y() + s / 2);
    path.closeSubpath();
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 12)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void drawPicture(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    // Landscape where there is room, but never more than 80% of the rectangle's width. A 40-pixel
    // square has s = 28 and w = min(32, 35) = 32; in 80 x 40 the limit is 64 and w is 35.
    const qreal w = qMin(r.width() * 0.8, s * 1.25);
    const QRectF f(r.center().x() - w / 2, r.center().y() - s * 0.4, w, s * 0.8);
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 14)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
    QPolygonF hills;
    // The outline starts and ends at the frame's bottom corners, so the filled hills stand on its
    // lower edge. Heights are fractions from the top: the left peak at 0.45 is the higher one.
    hills << QPointF(f.left(), f.bottom()) << QPointF(f.left() + f.width() * 0.35, f.top() + f.height() * 0.45)
          << QPointF(f.left() + f.width() * 0.55, f.top() + f.height() * 0.7)
          << QPointF(f.left() + f.width() * 0.75, f.top() + f.height() * 0.5) << QPointF(f.right(), f.bottom());
    p.setBrush(ink);
    p.drawPolygon(hills);
    const qreal sun = f.height() * 0.14;
    p.drawEllipse(QPointF(f.left() + f.width() * 0.75, f.top() + f.height() * 0.27), sun, sun);
}

void drawRotate(QPainter& p, const QRectF& r, const QColor& ink, bool left)
{
    const qreal s = qMin(r.width(), r.height()) * 0.6;
    const QRectF arc(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    p.setPen(strokePen(ink, qMax<qreal>(1.2, s / 9)));
    p.setBrush(Qt::NoBrush);
    // Qt angles run counter-clockwise from three o'clock, in sixteenths of a degree.
    p.drawArc(arc, (left ? 0 : 180) * 16, (left ? 270 : -270) * 16);
    const QPointF tip = left ? QPointF(arc.right(), arc.center().y()) : QPointF(arc.left(), arc.center().y());
    const qreal a = s * 0.22;
    QPolygonF head;
    head << tip + QPointF(-a, -a * 0.2) << tip + QPointF(a, -a * 0.2) << tip + QPointF(0, a);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(head);
}

void drawRefresh(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.6;
    const QRectF arc(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    p.setPen(strokePen(ink, qMax<qreal>(1.2, s / 9)));
    p.setBrush(Qt::NoBrush);
    // The arcs run from 30 to 160 and from 210 to 340 degrees, which leaves gaps of 50 degrees at
    // the left and right.
    p.drawArc(arc, 30 * 16, 130 * 16);
    p.drawArc(arc, 210 * 16, 130 * 16);
    const qreal a = s * 0.2;
    // The arcs need the pen and an empty brush, the heads the reverse, so the painter is switched
    // over between them.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPolygonF h1, h2;
    const QPointF t1(arc.left() + s * 0.07, arc.top() + s * 0.25);
    const QPointF t2(arc.right() - s * 0.07, arc.bottom() - s * 0.25);
    h1 << t1 + QPointF(-a, 0) << t1 + QPointF(a, 0) << t1 + QPointF(0, a);
    // The second head is the first turned by half a turn about the centre; a change to one offset
    // has to be made in both.
    h2 << t2 + QPointF(-a, 0) << t2 + QPointF(a, 0) << t2 + QPointF(0, -a);
    p.drawPolygon(h1);
    p.drawPolygon(h2);
}

void drawPrint(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 12)));
    p.setBrush(Qt::NoBrush);
    // The three boxes are outlines only, so their overlaps show: the lower sheet starts at 0.1 of
    // s, inside the body that ends at 0.25.
    p.drawRect(QRectF(c.x() - s * 0.3, c.y() - s / 2, s * 0.6, s * 0.3));
    p.drawRect(QRectF(c.x() - s / 2, c.y() - s * 0.2, s, s * 0.45));
    p.drawRect(QRectF(c.x() - s * 0.3, c.y() + s * 0.1, s * 0.6, s * 0.4));
}

void drawEye(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QPointF c = r.center();
    QPainterPath lid;
    lid.moveTo(c.x() - s / 2, c.y());
    // A quadratic curve reaches only half way to its control point here, so the lids rise 0.25 of
    // s, enough for the pupil's radius of 0.15.
    lid.quadTo(c.x(), c.y() - s * 0.5, c.x() + s / 2, c.y());
    lid.quadTo(c.x(), c.y() + s * 0.5, c.x() - s / 2, c.y());
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 12)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    // The pupil is red whatever ink the lids are drawn in.
    p.setBrush(kRed);
    p.drawEllipse(c, s * 0.15, s * 0.15);
}

void drawCrop(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.62;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.2, s / 9)));
    p.setBrush(Qt::NoBrush);
    QPolygonF a, b;
    // Two open corners, each the other turned by half a turn. They cross to enclose a square of
    // 0.6 s, and their ends stick out 0.2 s beyond it.
    a << QPointF(c.x() - s * 0.3, c.y() - s / 2) << QPointF(c.x() - s * 0.3, c.y() + s * 0.3)
      << QPointF(c.x() + s / 2, c.y() + s * 0.3);
    b << QPointF(c.x() - s / 2, c.y() - s * 0.3) << QPointF(c.x() + s * 0.3, c.y() - s * 0.3)
      << QPointF(c.x() + s * 0.3, c.y() + s / 2);
    p.drawPolyline(a);
    p.drawPolyline(b);
}

void drawStraighten(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.65;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 12)));
    p.drawLine(QPointF(c.x() - s / 2, c.y() + s * 0.3), QPointF(c.x() + s / 2, c.y() + s * 0.3));
    // rotate() turns about the origin, so the centre is moved there first and the rectangle is
    // given relative to it. Without save() and restore() the tilt would carry over to the label
    // drawn afterwards.
    p.save();
    p.translate(c);
    // With the y axis pointing down, a negative angle tilts counter-clockwise.
    p.rotate(-12);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(-s * 0.35, -s * 0.35, s * 0.7, s * 0.5));
    p.restore();
}

// Two mirrored pages that share the spine at the centre line. Besides its own glyph it serves as
// the mark in the tray, splash, logo, banner and heading pictures, so a change here shows in all
// of them.
void drawBook(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 12)));
    p.setBrush(Qt::NoBrush);
    QPainterPath left, right;
    left.moveTo(c.x(), c.y() - s * 0.3);
    left.quadTo(c.x() - s * 0.25, c.y() - s * 0.42, c.x() - s / 2, c.y() - s * 0.3);
    left.lineTo(c.x() - s / 2, c.y() + s * 0.38);
    left.quadTo(c.x() - s * 0.25, c.y() + s * 0.26, c.x(), c.y() + s * 0.38);
    left.closeSubpath();
    right.moveTo(c.x(), c.y() - s * 0.3);
    right.quadTo(c.x() + s * 0.25, c.y() - s * 0.42, c.x() + s / 2, c.y() - s * 0.3);
    right.lineTo(c.x() + s / 2, c.y() + s * 0.38);
    right.quadTo(c.x() + s * 0.25, c.y() + s * 0.26, c.x(), c.y() + s * 0.38);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
}

void drawCalendar(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.65;
    const QRectF f(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 14)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
    p.setBrush(ink);
    p.drawRect(QRectF(f.left(), f.top(), s, s * 0.2));
    p.setPen(Qt::NoPen);
    // Cells are 0.12 of s at a pitch of 0.22. The last column ends at 0.1 + 0.66 + 0.12 = 0.88 and
    // the last row at 0.32 + 0.44 + 0.12 = 0.88, so the grid stays inside the frame.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(f.left() + s * (0.1 + col * 0.22), f.top() + s * (0.32 + row * 0.22), s * 0.12, s * 0.12));
}

void drawCard(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QRectF f(r.center().x() - s / 2, r.center().y() - s * 0.33, s, s * 0.66);
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 14)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
    // Three lines in the right half, at 0.15, 0.30 and 0.45 of s below the top of a frame 0.66
    // high.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(f.left() + s * 0.45, f.top() + s * (0.15 + i * 0.15)),
                   QPointF(f.right() - s * 0.1, f.top() + s * (0.15 + i * 0.15)));
    p.drawRect(QRectF(f.left() + s * 0.1, f.top() + s * 0.12, s * 0.25, s * 0.3));
}

void drawShirt(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QPointF c = r.center();
    QPolygonF shirt;
    // Eleven points from the left of the neck, down the left sleeve, along the hem and up the
    // right side. The last one is the dip of the neckline, and drawPolygon() closes the outline
    // back to the first.
    shirt << QPointF(c.x() - s * 0.15, c.y() - s / 2) << QPointF(c.x() - s / 2, c.y() - s * 0.3)
          << QPointF(c.x() - s * 0.38, c.y() - s * 0.05) << QPointF(c.x() - s * 0.28, c.y() - s * 0.12)
          << QPointF(c.x() - s * 0.28, c.y() + s / 2) << QPointF(c.x() + s * 0.28, c.y() + s / 2)
          << QPointF(c.x() + s * 0.28, c.y() - s * 0.12) << QPointF(c.x() + s * 0.38, c.y() - s * 0.05)
          << QPointF(c.x() + s / 2, c.y() - s * 0.3) << QPointF(c.x() + s * 0.15, c.y() - s / 2)
          << QPointF(c.x(), c.y() - s * 0.38);
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 14)));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(shirt);
}

void drawMagic(QPainter& p, const QRectF& r, const QColor& ink)
{
    // a wand and a spark: the pages fill themselves
    const qreal s = qMin(r.width(), r.height()) * 0.7;
    const QPointF c = r.center();
    p.setPen(strokePen(ink, qMax<qreal>(1.5, s / 8)));
    p.drawLine(c + QPointF(-s / 2, s / 2), c + QPointF(s * 0.15, -s * 0.15));
    // The spark gets a thinner pen than the wand, s/14 against s/8, so its short strokes stay
    // distinct.
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 14)));
    const QPointF spark = c + QPointF(s * 0.3, -s * 0.3);
    p.drawLine(spark + QPointF(-s * 0.2, 0), spark + QPointF(s * 0.2, 0));
    p.drawLine(spark + QPointF(0, -s * 0.2), spark + QPointF(0, s * 0.2));
}

void drawTray(QPainter& p, const QRectF& r, const QColor& tile)
{
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    // The inset of one pixel keeps the smoothed edge of the disc from being cut off at the
    // picture's border.
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    drawBook(p, r, tile == kAccent ? kDark : Qt::white);
}

void drawEnvelope(QPainter& p, const QRectF& r, const QColor& ink)
{
    const qreal s = qMin(r.width(), r.height()) * 0.6;
    // The frame is 1.3 s wide and s is 0.6 of the smaller side, so it takes 0.78 of that side and
    // fits the square the caller passes.
    const QRectF f(r.center().x() - s * 0.65, r.center().y() - s * 0.4, s * 1.3, s * 0.8);
    p.setPen(strokePen(ink, qMax<qreal>(1.0, s / 20)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
    QPolygonF flap;
    flap << f.topLeft() << QPointF(f.center().x(), f.center().y() + s * 0.05) << f.topRight();
    p.drawPolyline(flap);
}

void drawFold(QPainter& p, const QRectF& r)
{
    // dark in the middle where the pages meet, fading out to both sides
    QLinearGradient g(r.topLeft(), r.topRight());
    // Only the opacity changes, from 0 to 110 of 255 and back, so the strip darkens whatever it is
    // laid over.
    g.setColorAt(0.0, QColor(0, 0, 0, 0));
    g.setColorAt(0.5, QColor(0, 0, 0, 110));
    g.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(r, g);
}

void drawShadow(QPainter& p, const QRectF& r, Glyph glyph)
{
    // darkest along the page's edge, fading out away from it
    QLinearGradient linear;
    QRadialGradient radial;
    // g selects one of the two gradients. Both are declared outside the switch because g is still
    // used after it.
    QGradient* g = &linear;
    switch (glyph) {
    case Glyph::ShadowBottom: linear = QLinearGradient(r.topLeft(), r.bottomLeft()); break;
    case Glyph::ShadowRight: linear = QLinearGradient(r.topLeft(), r.topRight()); break;
    case Glyph::ShadowLeft: linear = QLinearGradient(r.topRight(), r.topLeft()); break;
    case Glyph::ShadowCornerRight:
    case Glyph::ShadowCornerLeft:
        // The centre is the corner that touches the page, and the radius is the longer side, so
        // the shadow has faded out at the far end of that side. Beyond the radius the last,
        // transparent colour continues.
        radial = QRadialGradient(glyph == Glyph::ShadowCornerRight ? r.topLeft() : r.topRight(),
                                 qMax(r.width(), r.height()));
        g = &radial;
        break;
    default: return;
    }
    g->setColorAt(0, QColor(0, 0, 0, 120));
    g->setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, *g);
}

void drawGrid(QPainter& p, const QRectF& r)
{
    // one dot every 15 pixels: the picture tiles into a regular grid
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x80, 160));
    // A picture 30 wide gets dots at 0 and 15, and its next copy continues at 30. The spacing
    // carries over between copies only when both sides are multiples of 15.
    for (qreal y = 0; y < r.height(); y += 15)
        for (qreal x = 0; x < r.width(); x += 15)
            p.drawRect(QRectF(x, y, 1, 1));
}

void drawBleed(QPainter& p, const QRectF& r)
{
    p.fillRect(r, QColor(0xD0, 0x30, 0x30, 60));
    p.setPen(QPen(QColor(0xD0, 0x30, 0x30, 140), 1));
    // Each line rises at 45 degrees from the bottom edge to the top. Starting at minus the height
    // covers the upper left corner: in a picture 20 high the first line runs from (-20, 20) to (0,
    // 0).
    for (qreal d = -r.height(); d < r.width(); d += 4)
        p.drawLine(QPointF(d, r.height()), QPointF(d + r.height(), 0));
}

void drawGradientStrip(QPainter& p, const QRectF& r, bool towardsLeft)
{
    QLinearGradient g(r.topLeft(), r.topRight());
    // The lighter grey goes to the side named by the flag, the darker one to the other.
    g.setColorAt(towardsLeft ? 0.0 : 1.0, QColor(0x4D, 0x4D, 0x4F));
    g.setColorAt(towardsLeft ? 1.0 : 0.0, QColor(0x32, 0x32, 0x32));
    p.fillRect(r, g);
}

void drawUsedBand(QPainter& p, const QRectF& r)
{
    // Not fully opaque, so a picture under the band shows through a little.
    p.fillRect(r, QColor(0xA0, 0xCC, 0x3A, 200));
    // the band is drawn from its rightmost columns, so the mark sits at the right end
    drawCheck(p, QRectF(r.right() - r.height() - 2, r.top(), r.height(), r.height()), kDark);
}

void drawBranch(QPainter& p, const QRectF& r, Glyph glyph)
{
    const QColor line(0xAA, 0xAA, 0xAA);
    // Half-pixel coordinates put a one-pixel line on the middle of a pixel column, where smoothing
    // does not spread it over two. Widths of 16 and 17 both give 8.5.
    const qreal x = std::floor(r.center().x()) + 0.5;
    const qreal y = std::floor(r.center().y()) + 0.5;
    p.setPen(QPen(line, 1));
    switch (glyph) {
    case Glyph::BranchLine:
        // Runs the full height, so that the lines of cells stacked above each other join up. The
        // end piece below stops at the middle and turns right.
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        break;
    case Glyph::BranchEnd:
        p.drawLine(QPointF(x, r.top()), QPointF(x, y));
        p.drawLine(QPointF(x, y), QPointF(r.right(), y));
        break;
    case Glyph::BranchClosed:
    case Glyph::BranchOpen: {
        // Closed points right in white, open points down in the accent colour. The two are the
        // same triangle turned, with half extents of 4 and 2.5.
        QPolygonF tri;
        if (glyph == Glyph::BranchClosed)
            tri << QPointF(x - 2.5, y - 4) << QPointF(x + 2.5, y) << QPointF(x - 2.5, y + 4);
        else
            tri << QPointF(x - 4, y - 2.5) << QPointF(x + 4, y - 2.5) << QPointF(x, y + 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(glyph == Glyph::BranchOpen ? kAccent : QColor(Qt::white));
        p.drawPolygon(tri);
        break;
    }
    default: break;
    }
}

void drawSplash(QPainter& p, const QRectF& r, const QString& label)
{
    p.fillRect(QRectF(r.left(), r.top(), r.width(), qMax<qreal>(4, r.height() * 0.02)), kAccent);
    // The book and the label's height scale with the smaller side, positions with the height. At
    // 600 x 400 the book's box is 160 square from 48 to 208, and the label's box starts below it
    // at 220 and is 56 high.
    const qreal s = qMin(r.width(), r.height());
    drawBook(p, QRectF(r.center().x() - s * 0.2, r.top() + r.height() * 0.12, s * 0.4, s * 0.4), kAccent);
    drawLabel(p, QRectF(r.left(), r.top() + r.height() * 0.55, r.width(), s * 0.14), label, Qt::white);
}

void drawLogo(QPainter& p, const QRectF& r, const QString& label, const QColor& ink)
{
    // A square with a margin of 2 pixels; the label gets all the width to its right.
    const QRectF mark(r.left() + 2, r.top() + 2, r.height() - 4, r.height() - 4);
    drawBook(p, mark, kAccent);
    drawLabel(p, QRectF(mark.right(), r.top(), r.right() - mark.right(), r.height()), label, ink);
}

void drawTile(QPainter& p, const QRectF& r, Tone tone)
{
    // These tones paint no background. Red and orange still reach the badge and the tray through
    // toneColor().
    if (tone == Tone::Clear || tone == Tone::Red || tone == Tone::Orange)
        return;
    p.fillRect(r, toneColor(tone));
    if (r.width() >= 16 && r.height() >= 16 && tone != Tone::Light) {
        // a hairline edge a shade lighter, so neighbouring tiles stay apart
        p.setPen(QPen(toneColor(tone).lighter(130), 1));
        p.setBrush(Qt::NoBrush);
        // Moved in by half a pixel, so the one-pixel edge falls on the outermost pixels and stays
        // sharp.
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Draws a glyph, with the label to its right when the picture is wide enough, else the label alone.
void drawGlyphAndLabel(QPainter& p, const QRectF& r, const Asset& a)
{
    const QColor ink = inkFor(a.tone);
    const QString label = QString::fromUtf8(a.label);
    QRectF glyphRect = r;
    QRectF labelRect;
    if (!label.isEmpty()) {
        // Three layouts: 120 x 40 puts the glyph in the left 40 x 40 and leaves the label 76 wide;
        // 60 x 60 gives the glyph the upper 39 pixels and the label 18 below; 32 x 32 keeps the
        // full glyph and puts the label in the lower right 16 x 16. Without a label the glyph has
        // the whole picture.
        if (r.width() >= 2 * r.height()) {
            glyphRect = QRectF(r.left(), r.top(), r.height(), r.height());
            labelRect = QRectF(glyphRect.right(), r.top(), r.width() - glyphRect.width() - 4, r.height());
        } else if (r.height() >= 2 * r.width() || r.height() >= 60) {
            glyphRect = QRectF(r.left(), r.top(), r.width(), r.height() * 0.65);
            labelRect = QRectF(r.left(), glyphRect.bottom(), r.width(), r.height() * 0.3);
        } else {
            // small square tiles carry the label over the glyph, bottom right
            labelRect = QRectF(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2);
        }
    }
    // A clear picture has no tile to contrast with, so the white from inkFor() gives way to a
    // light grey.
    const QColor glyphInk = a.tone == Tone::Clear ? QColor(0xB4, 0xB4, 0xB4) : ink;
    switch (a.glyph) {
    case Glyph::None: break;
    case Glyph::ArrowLeft: drawArrow(p, glyphRect, false, glyphInk); break;
    case Glyph::ArrowRight: drawArrow(p, glyphRect, true, glyphInk); break;
    case Glyph::Plus: drawPlus(p, glyphRect, glyphInk); break;
    case Glyph::Trash: drawTrash(p, glyphRect, glyphInk); break;
    case Glyph::ZoomIn: drawMagnifier(p, glyphRect, glyphInk, 1); break;
    case Glyph::ZoomOut: drawMagnifier(p, glyphRect, glyphInk, -1); break;
    case Glyph::Play: drawPlay(p, glyphRect, glyphInk); break;
    case Glyph::Pause: drawPause(p, glyphRect, glyphInk); break;
    case Glyph::Cross: drawCross(p, glyphRect, glyphInk); break;
    case Glyph::Check:
        // On a clear tile the tick gets an accent disc of its own, drawn first so that the white
        // tick lies on top.
        if (a.tone == Tone::Clear)
            drawCircleSign(p, glyphRect, kAccent, QString());
        drawCheck(p, glyphRect, a.tone == Tone::Clear ? QColor(Qt::white) : glyphInk);
        break;
    case Glyph::Info: drawCircleSign(p, glyphRect, QColor(0x3A, 0x7C, 0xCC), QStringLiteral("i")); break;
    case Glyph::Warning: drawWarning(p, glyphRect); break;
    case Glyph::Disk: drawDisk(p, glyphRect, glyphInk); break;
    case Glyph::Folder: drawFolder(p, glyphRect, glyphInk); break;
    case Glyph::Page: drawPage(p, glyphRect, glyphInk); break;
    case Glyph::Picture: drawPicture(p, glyphRect, glyphInk); break;
    case Glyph::Text: drawLabel(p, glyphRect, QStringLiteral("T"), glyphInk); break;
    case Glyph::Swatch: {
        // Four squares of 0.3 of the smaller side meet at the centre, so the block takes 60% of
        // that side.
        const qreal s = qMin(glyphRect.width(), glyphRect.height()) * 0.3;
        const QPointF c = glyphRect.center();
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(c.x() - s, c.y() - s, s, s), kRed);
        p.fillRect(QRectF(c.x(), c.y() - s, s, s), kAccent);
        p.fillRect(QRectF(c.x() - s, c.y(), s, s), QColor(0x3A, 0x7C, 0xCC));
        p.fillRect(QRectF(c.x(), c.y(), s, s), kOrange);
        break;
    }
    case Glyph::RotateLeft: drawRotate(p, glyphRect, glyphInk, true); break;
    case Glyph::RotateRight: drawRotate(p, glyphRect, glyphInk, false); break;
    case Glyph::Print: drawPrint(p, glyphRect, glyphInk); break;
    case Glyph::Refresh: drawRefresh(p, glyphRect, glyphInk); break;
    case Glyph::Eye: drawEye(p, glyphRect, glyphInk); break;
    case Glyph::Crop: drawCrop(p, glyphRect, glyphInk); break;
    case Glyph::Straighten: drawStraighten(p, glyphRect, glyphInk); break;
    case Glyph::Book: drawBook(p, glyphRect, glyphInk); break;
    case Glyph::Calendar: drawCalendar(p, glyphRect, glyphInk); break;
    case Glyph::Card: drawCard(p, glyphRect, glyphInk); break;
    case Glyph::Shirt: drawShirt(p, glyphRect, glyphInk); break;
    case Glyph::Magic: drawMagic(p, glyphRect, glyphInk); break;
    // Gets r and not glyphRect, as do the shadows, strips, grids and branches below: they fill the
    // whole picture whatever the label.
    case Glyph::Tray: drawTray(p, r, toneColor(a.tone)); break;
    case Glyph::Envelope: drawEnvelope(p, QRectF(r.left(), r.top(), r.height(), r.height()), kAccent); break;
    case Glyph::Fold: drawFold(p, r); break;
    case Glyph::ShadowBottom:
    case Glyph::ShadowRight:
    case Glyph::ShadowLeft:
    case Glyph::ShadowCornerRight:
    case Glyph::ShadowCornerLeft: drawShadow(p, r, a.glyph); break;
    case Glyph::Grid: drawGrid(p, r); break;
    case Glyph::Bleed: drawBleed(p, r); break;
    case Glyph::GradientLeft: drawGradientStrip(p, r, true); break;
    case Glyph::GradientRight: drawGradientStrip(p, r, false); break;
    case Glyph::Dot:
        p.setPen(QPen(QColor(75, 75, 75), 1));
        // On an accent tile an accent dot would vanish, so it is white there.
        p.setBrush(a.tone == Tone::Accent ? QColor(Qt::white) : kAccent);
        p.drawEllipse(r.adjusted(2.5, 2.5, -2.5, -2.5));
        break;
    case Glyph::UsedBand: drawUsedBand(p, r); break;
    case Glyph::Badge:
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(toneColor(a.tone));
        // Half the pen's width is 0.75, so an inset of 1 keeps the white ring inside the picture.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        drawLabel(p, r, QStringLiteral("!"), Qt::white);
        break;
    case Glyph::BranchLine:
    case Glyph::BranchEnd:
    case Glyph::BranchClosed:
    case Glyph::BranchOpen: drawBranch(p, r, a.glyph); break;
    // Splash, logo, banner and heading place the label themselves and return; with break the
    // common code at the end would draw it a second time.
    case Glyph::Splash: drawSplash(p, r, label); return;
    case Glyph::Logo: drawLogo(p, r, label, a.tone == Tone::Clear ? QColor(Qt::white) : ink); return;
    case Glyph::Banner:
        p.fillRect(QRectF(r.left(), r.bottom() - 3, r.width(), 3), kAccent);
        // Starts after the square the book takes and ends above the 3-pixel accent line.
        drawLabel(p, r.adjusted(r.height(), 0, -8, -3), label, Qt::white);
        drawBook(p, QRectF(r.left(), r.top(), r.height(), r.height()), kAccent);
        return;
    case Glyph::Heading: {
        // inside the dialog's margins, within the 210 x 40 the form gives btnNewStyles
        const QRectF place(14, 14, 196, 32);
        // The book takes a square of 32 at the left, which leaves 164 of the 196 pixels for the
        // label.
        drawBook(p, QRectF(place.left(), place.top(), place.height(), place.height()), kAccent);
        drawLabel(p, place.adjusted(place.height(), 0, 0, 0), label, Qt::white);
        return;
    }
    case Glyph::Panel:
        p.setPen(QPen(QColor(0xAA, 0xAA, 0xAA), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        break;
    }
    // The envelope is put in the left square whatever the proportions, so the label's place from
    // the general layout is replaced to match. If the label is empty, drawLabel() returns at once.
    if (a.glyph == Glyph::Envelope) {
        labelRect = QRectF(r.left() + r.height(), r.top(), r.width() - r.height() - 8, r.height());
    }
    if (!labelRect.isEmpty())
        drawLabel(p, labelRect, label, a.tone == Tone::Clear ? QColor(0xB4, 0xB4, 0xB4) : ink);
}

QImage render(const Asset& a)
{
    QImage image(a.width, a.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Without this fill the unpainted parts could differ from
    // run to run.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF r(0, 0, a.width, a.height);
    // The tile goes first because it covers the whole picture; glyph and label are drawn over it.
    drawTile(p, r, a.tone);
    drawGlyphAndLabel(p, r, a);
    // The painter has to let go of the image before it is converted and returned. Painting uses
    // the premultiplied format, the result the plain one.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Writes through QSaveFile, which replaces the target only on commit(), so a failed write leaves
// an existing picture as it was. error must not be null and is set only when the result is false.
bool writePng(const QImage& image, const QString& path, QString* error)
{
    // A table entry may lie in a subfolder, which is created on demand; a folder that already
    // exists counts as success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of ") + path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, "png");
    // a fixed compression level keeps the bytes stable whatever Qt's default becomes
    writer.setCompression(9);
    if (!writer.write(image)) {
        *error = writer.errorString();
        // Drops what was written so far, so that the partial data does not replace the target.
        file.cancelWriting();
        return false;
    }
    // Data may still be buffered after write(), so both calls are checked: a full disk may show
    // only here.
    if (!file.flush() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Text needs a platform plugin; the build machine may have no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built after the environment is set, because the constructor chooses the platform plugin from
    // it, and before render(), which needs it for fonts.
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    // Two arguments are the program's name and the folder. A wrong call returns 2 and a picture
    // that could not be written returns 1, so a build step can tell them apart.
    if (args.size() != 2) {
        err << "usage: assetgen <output folder>\n";
        return 2;
    }
    const QDir out(args.at(1));
    for (const Asset& a : assets::table) {
        QString error;
        const QString path = out.filePath(QString::fromUtf8(a.file));
        // Stops at the first failure and names the picture; those written before it stay in the
        // folder.
        if (!writePng(render(a), path, &error)) {
            err << "assetgen: " << path << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}
